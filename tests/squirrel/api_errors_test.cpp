// Embedding API: errors raised by scripts and natives, the error handler, parameter checks.
#include "api_fixture.h"
#include "sqstdblob.h"
#include "sqstdstring.h"

namespace {

// Raises errors in the compiler, in running scripts and in natives, and checks what the host sees
// of them: the result code, the last error and the calls of the error handler. SqErrorTest
// installs a recording handler whose count and text live in file-level variables, cleared before
// each test. The later tests use the plain VM fixture to check the limits that end runaway work:
// the instruction budget and the native nesting limit.
SQInteger native_fail(HSQUIRRELVM v) { return sq_throwerror(v, "native failure"); }

// Returns the number of its arguments with the environment object included. The tests only ask
// whether the call got past the parameter check.
SQInteger native_ok(HSQUIRRELVM v) {
    sq_pushinteger(v, sq_gettop(v));
    return 1;
}

SQInteger handler_calls = 0;
std::string handler_error;

// The VM passes the environment at index 1 and the error at index 2; an error that is not a string
// is recorded as "?". Stack level 0 is this handler, so level 1 is the function that failed.
SQInteger record_handler(HSQUIRRELVM v) {
    handler_calls++;
    const SQChar *s = "?";
    if (sq_gettype(v, 2) == OT_STRING) sq_getstring(v, 2, &s);
    handler_error = s;
    SQStackInfos si;
    if (SQ_SUCCEEDED(sq_stackinfos(v, 1, &si))) handler_error += std::string("@") + si.funcname;
    return 0;
}

class SqErrorTest : public SqVmTest {
  protected:
    void SetUp() override {
        SqVmTest::SetUp();
        handler_calls = 0;
        handler_error.clear();
        // sq_seterrorhandler takes the closure from the top of the stack, so it has to be pushed
        // just before and needs no pop.
        sq_newclosure(v, record_handler, 0);
        sq_seterrorhandler(v);
    }
};

TEST_F(SqErrorTest, RuntimeErrorsCarryTheLanguageMessages) {
    // The smallest 64-bit integer is built by subtraction, and dividing it by -1 has no 64-bit
    // result. The recursive function adds 1 to its result to keep the call from being a tail call,
    // which would reuse the frame and not overflow the stack.
    struct Case {
        const char *src, *msg;
    } cases[] = {
        {"local t = {}; t.x", "the index 'x' does not exist"},
        {"local a = [1]; a[3]", "the index '3' does not exist"},
        {"1 / 0", "division by zero"},
        {"1 % 0", "division by zero"},
        {"(-0x7FFFFFFFFFFFFFFF - 1) / -1", "integer overflow"},
        {"array(-1)", "negative size"},
        {"[].resize(-2)", "negative size"},
        {"function f() { return f() + 1 } f()", "stack overflow"},
        {"null()", "attempt to call 'null'"},
        {"local x = {} + 1", "arith op + on between 'table' and 'integer'"},
        {"function f(a) {} f()", "wrong number of parameters"},
        {"throw \"custom\"", "custom"},
        {"undefinedname", "the index 'undefinedname' does not exist"},
        {"class C {} C().x <- 1", "class instances do not support the new slot operator"},
    };
    for (const Case &c : cases) {
        // Reset for each case, so that a count of 1 means this very error was reported, and
        // reported once.
        handler_calls = 0;
        EXPECT_EQ(run(c.src), SQ_ERROR) << c.src;
        EXPECT_EQ(lasterror(), c.msg) << c.src;
        EXPECT_EQ(handler_calls, 1) << c.src;
    }
}

TEST_F(SqErrorTest, NativeErrorIsCatchableByScript) {
    registerfn("fail", native_fail);
    ASSERT_EQ(run("try { fail() } catch (e) { caught <- e }"), SQ_OK);
    EXPECT_EQ(global("caught"), "native failure");
    EXPECT_EQ(handler_calls, 0); // handled by the script: the host is not told
}

TEST_F(SqErrorTest, HandlerRunsWithTheFailingFrameOnTheStack) {
    // The handler can name inner only while its frame still exists, so this pins that it is called
    // before the stack is unwound.
    ASSERT_EQ(run("function inner() { local z = 1; throw \"deep\" }\nfunction outer() { inner(); return 0 }\nouter()"),
              SQ_ERROR);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(handler_error, "deep@inner");
}

// Without raising, the error still stays behind as the last error with its own type, here the
// integer 5, until sq_reseterror sets it to null. Each sq_getlasterror pushes a value, which is
// why each one is paired with a pop.
TEST_F(SqErrorTest, RaiseErrorFalseKeepsTheHandlerQuiet) {
    EXPECT_EQ(run("throw 5", false), SQ_ERROR);
    EXPECT_EQ(handler_calls, 0);
    sq_getlasterror(v);
    SQInteger i = 0;
    sq_getinteger(v, -1, &i);
    EXPECT_EQ(i, 5);
    sq_pop(v, 1);
    sq_reseterror(v);
    sq_getlasterror(v);
    EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
    sq_pop(v, 1);
}

TEST_F(SqErrorTest, ParamsCheckEnforcesCountAndTypes) {
    // Counts include the environment object: 3 means exactly two arguments, and -2 means at least
    // one. In the mask, "." takes any type, "s" a string, "n|p" a number or a user pointer, and
    // spaces are skipped. SQ_MATCHTYPEMASKSTRING takes the count from the mask, so "tsb" asks for
    // a table, a string and a bool.
    registerfn("strict", native_ok, 3, ".s n|p");
    registerfn("atleast", native_ok, -2, nullptr);
    registerfn("bymask", native_ok, SQ_MATCHTYPEMASKSTRING, "tsb");
    struct Case {
        const char *call;
        bool ok;
    } cases[] = {
        {"strict(\"a\", 1)", true},      {"strict(\"a\", 1.5)", true}, {"strict(\"a\", \"b\")", false},
        {"strict(1, 1)", false},         {"strict(\"a\")", false},     {"strict(\"a\", 1, 2)", false},
        {"atleast()", false},            {"atleast(1)", true},         {"atleast(1, 2, 3)", true},
        {"bymask(\"s\", true)", true},   {"bymask(\"s\", 1)", false},  {"bymask(\"s\")", false},
    };
    for (const Case &c : cases) EXPECT_EQ(run(c.call) == SQ_OK, c.ok) << c.call;
    sq_newclosure(v, native_ok, 0);
    EXPECT_TRUE(SQ_FAILED(sq_setparamscheck(v, 1, "z"))); // unknown type letter
    // The failed check leaves the closure on the stack.
    sq_pop(v, 1);
}

TEST_F(SqErrorTest, CompileErrorsReachTheHandlerWithPosition) {
    const char *src = "local a = 1\nlocal = 2\n";
    EXPECT_EQ(sq_compilebuffer(v, src, (SQInteger)strlen(src), "bad.nut", SQTrue), SQ_ERROR);
    // The text is source name, line, column and message; the mistake is on the second line of the
    // source.
    EXPECT_EQ(io.compile, "bad.nut:2:8:expected 'IDENTIFIER'");
    io.compile.clear();
    EXPECT_EQ(sq_compilebuffer(v, src, (SQInteger)strlen(src), "bad.nut", SQFalse), SQ_ERROR);
    EXPECT_EQ(io.compile, ""); // raiseerror false: silent
    struct Case {
        const char *src, *msg;
    } cases[] = {
        {"local x = 1 local y = 2", "end of statement expected (; or lf)"},
        {"x = \"unterminated", "unfinished string"},
        {"break", "'break' has to be in a loop block"},
        {"local a = 078", "invalid octal number"},
        {"f(1,)", "expression expected, found ')'"},
    };
    // Compiled without raising, yet the message can still be read as the last error.
    for (const Case &c : cases) {
        EXPECT_EQ(sq_compilebuffer(v, c.src, (SQInteger)strlen(c.src), "t", SQFalse), SQ_ERROR) << c.src;
        EXPECT_EQ(lasterror(), c.msg) << c.src;
    }
}

TEST_F(SqErrorTest, ArbitraryBytesNeverCrashTheCompiler) {
    // a deterministic sweep of mutated programs; any result is fine as long as the engine survives
    std::string salt = "local a = [1, 2.5, \"s\", {k = @(x) x * 2}]; foreach (i, v in a) { try { a[i] <- v } "
                       "catch (e) {} } class C extends D { constructor(x) { base.constructor(x) } }";
    // The fixed seed gives the same 3000 programs on every run, so a crash can be repeated.
    uint32_t rng = 12345;
    for (int i = 0; i < 3000; i++) {
        std::string s = salt;
        for (int k = 0; k < 4; k++) {
            // One step of the generator supplies both the position, from bit 8 up, and the new
            // byte, from the top eight bits.
            rng = rng * 1103515245u + 12345u;
            size_t pos = (rng >> 8) % s.size();
            s[pos] = (char)(rng >> 24);
        }
        // The new length is 0 to size - 1, so each program is cut short, possibly to nothing. The
        // size is passed on explicitly because a mutated byte may be zero.
        s.resize((rng >> 4) % s.size());
        if (SQ_SUCCEEDED(sq_compilebuffer(v, s.data(), (SQInteger)s.size(), "fuzz", SQFalse))) {
            sq_pushroottable(v);
            sq_call(v, 1, SQFalse, SQFalse);
            // sq_call removes the root table but leaves the compiled closure. Missing this pop
            // would make the final check of the stack top fail.
            sq_pop(v, 1);
        }
    }
    EXPECT_EQ(sq_gettop(v), 0);
}

} // namespace

namespace {

TEST_F(SqVmTest, BudgetStopsRunawayScripts) {
    // Two of the loops catch every error, so the limit must not be something a script can catch
    // and carry on from. The function calls itself in tail position and so never runs into the
    // stack overflow.
    const char *loops[] = {"while (true) {}", "for (;;) try { throw 1 } catch (e) {}",
                           "function f() { return f() } f()", "do {} while (1)",
                           "while (1) try { while (1) {} } catch (e) {}"};
    for (const char *src : loops) {
        // The budget is used up by each run and has to be set again.
        sq_setbudget(v, 10000);
        EXPECT_EQ(run(src), SQ_ERROR) << src;
        EXPECT_EQ(lasterror(), "instruction limit reached") << src;
    }
    sq_setbudget(v, -1);
    // Needs far more than the 10000 steps allowed before, so it passes only if -1 lifts the limit.
    EXPECT_EQ(run("local n = 0; for (local i = 0; i < 100000; i++) n++"), SQ_OK);
}

// Work inside natives and string building costs budget by its size, and threads spend their caller's: each
// of these takes few steps of its own, and each ran (for seconds, or to gigabytes) before.
TEST_F(SqVmTest, BudgetChargesNativeWorkAndThreads) {
    sq_pushroottable(v);
    sqstd_register_stringlib(v);
    sqstd_register_bloblib(v);
    sq_pop(v, 1);
    // Examples of the sizes: 24 doublings of "ab" make a string of 32 MiB, 22 doublings of a
    // one-element array give 4194304 elements, and a single blob call asks for 16 MiB. The thread
    // loops 100000 times while its caller has 1000 steps.
    const char *work[] = {
        "local s = \"ab\"; for (local i = 0; i < 24; i++) s += s",
        "regexp(\"((b?){60000}){60000}a\").search(\"xxxxxxxxxxxxxxxxxxxx\")",
        "local a = [1]; for (local i = 0; i < 22; i++) a.extend(a)",
        "local b = blob(); for (local i = 0; i < 30; i++) b.resize((1 << 20) + i)",
        "local b = blob(1 << 24)",
        "local a = array(50000); for (local i = 0; i < 10; i++) { local c = clone a }",
        "newthread(function() { for (local i = 0; i < 100000; i++) {} }).call()",
    };
    for (const char *src : work) {
        sq_setbudget(v, 1000);
        io.out.clear();
        // The print would show a program that ran to its end before the limit was noticed.
        std::string guarded = std::string(src) + "; print(\"finished\")";
        EXPECT_EQ(run(guarded), SQ_ERROR) << src;
        EXPECT_EQ(lasterror(), "instruction limit reached") << src;
        EXPECT_EQ(io.out, "") << src;
    }
    sq_setbudget(v, -1);
}

// Threads run on their caller's C stack: a thread calling a thread counts towards the native nesting limit
// (each thread counted only its own, and the chain overflowed the C stack).
TEST_F(SqVmTest, ThreadsCallingThreadsHitTheNativeLimit) {
    EXPECT_EQ(run("function f() { return newthread(f).call() } f()"), SQ_ERROR);
    EXPECT_EQ(lasterror(), "Native stack overflow");
}

} // namespace
