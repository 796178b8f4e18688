// Embedding tests of the standard library's C API: error reports, script files, blobs, format, regexps.
#include "sqstdaux.h"
#include "sqstdblob.h"
#include "sqstdio.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include <gtest/gtest.h>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Everything printed and everything reported as an error, per VM (kept in the foreign pointer).
struct Output {
    std::string out, err;
};

// Takes a va_list so that both print functions can share it. Text from successive calls is joined,
// since one report arrives in many pieces.
void append(std::string &to, const SQChar *fmt, va_list ap)
{
    // One call can add at most 2047 characters; vsnprintf cuts longer text and still ends it with
    // a null.
    char buf[2048];
    vsnprintf(buf, sizeof buf, fmt, ap);
    to += buf;
}

// Finds its Output through the VM's foreign pointer, so that pointer must be set before anything
// prints.
void print_fn(HSQUIRRELVM v, const SQChar *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    append(static_cast<Output *>(sq_getforeignptr(v))->out, fmt, ap);
    va_end(ap);
}

void error_fn(HSQUIRRELVM v, const SQChar *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    append(static_cast<Output *>(sq_getforeignptr(v))->err, fmt, ap);
    va_end(ap);
}

// Each test gets its own VM, captured output and temporary directory. The root table stays at the
// bottom of the stack throughout, as the target for library registration and as 'this' for
// scripts.
class StdLib : public ::testing::Test {
protected:
    void SetUp() override
    {
        v = sq_open(1024);
        sq_setforeignptr(v, &io);
        sq_setprintfunc(v, print_fn, error_fn);
        // Must come before the library registration, which adds its names to the table on top of
        // the stack.
        sq_pushroottable(v);
        sqstd_seterrorhandlers(v);
        ASSERT_TRUE(SQ_SUCCEEDED(sqstd_register_iolib(v)));
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/sqstdXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        sq_close(v);
        std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }
    // The unnamed stream is closed at the end of its statement, so the file is complete when the
    // path is returned. Binary mode keeps compiled closures byte for byte.
    std::string Write(const std::string &name, const std::string &text)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Copies the text before the pop, because the pointer belongs to a string of the VM. An error
    // that is not a string gives an empty result.
    std::string LastError()
    {
        sq_getlasterror(v);
        const SQChar *s = "";
        sq_getstring(v, -1, &s);
        std::string r = s;
        sq_pop(v, 1);
        return r;
    }
    HSQUIRRELVM v = nullptr;
    Output io;
    std::string dir;
};

TEST_F(StdLib, RuntimeErrorReportGoesThroughTheErrorFunction)
{
    // inner(41) makes b = 42 and throws "bad 42" while both variables are live, so the report has
    // a message, a call stack and two locals to show.
    std::string path = Write("err.nut", "function inner(a) {\n  local b = a + 1\n  throw \"bad \" + b\n}\ninner(41)\n");
    SQInteger top = sq_gettop(v);
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, path.c_str(), SQFalse, SQTrue)));
    // A failed run leaves neither the closure nor a result on the stack.
    EXPECT_EQ(sq_gettop(v), top);
    EXPECT_EQ(io.out, "");
    const std::string &e = io.err;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // report begins with the text.
    EXPECT_EQ(e.rfind("\nAN ERROR HAS OCCURED [bad 42]\n\nCALLSTACK\n", 0), 0u) << e;
    EXPECT_NE(e.find("*FUNCTION [inner()] " + path + " line ["), std::string::npos) << e;
    EXPECT_NE(e.find("\nLOCALS\n"), std::string::npos) << e;
    EXPECT_NE(e.find("[a] 41\n"), std::string::npos) << e;
    EXPECT_NE(e.find("[b] 42\n"), std::string::npos) << e;
    // The handler only reports; the error can still be read afterwards.
    EXPECT_EQ(LastError(), "bad 42");
}

TEST_F(StdLib, NonStringErrorIsReportedAsUnknown)
{
    // An array has no text for the handler to show, so the report says "unknown" instead.
    std::string path = Write("err.nut", "throw [1, 2]\n");
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, path.c_str(), SQFalse, SQTrue)));
    EXPECT_EQ(io.err.rfind("\nAN ERROR HAS OCCURED [unknown]\n", 0), 0u) << io.err;
}

TEST_F(StdLib, CompileErrorNamesSourceLineAndColumn)
{
    std::string path = Write("bad.nut", "local x = 1\nlocal = 2\n");
    EXPECT_TRUE(SQ_FAILED(sqstd_loadfile(v, path.c_str(), SQTrue)));
    EXPECT_EQ(io.err.rfind(path + " line = (2) column = (", 0), 0u) << io.err;
    EXPECT_NE(io.err.find(") : error "), std::string::npos) << io.err;
    io.err.clear();
    EXPECT_TRUE(SQ_FAILED(sqstd_loadfile(v, path.c_str(), SQFalse)));
    EXPECT_EQ(io.err, "") << "printerror false keeps the handler quiet";
}

TEST_F(StdLib, DofileRunsWithThisAndPushesTheResult)
{
    std::string path = Write("ok.nut", "marker <- 5\nprint(\"hi\")\nreturn marker * 2\n");
    SQInteger top = sq_gettop(v);
    // The first flag asks for the result: marker * 2 = 10 ends up one slot above the old top.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v, path.c_str(), SQTrue, SQTrue)));
    ASSERT_EQ(sq_gettop(v), top + 1);
    SQInteger r = 0;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v, -1, &r)));
    EXPECT_EQ(r, 10);
    sq_pop(v, 1);
    EXPECT_EQ(io.out, "hi");
    EXPECT_EQ(sq_gettype(v, -1), OT_TABLE) << "the 'this' table stays on the stack";
    // The script's new slot went into the table that was on top when it ran, so it is found there
    // afterwards.
    sq_pushstring(v, "marker", -1);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
    sq_pop(v, 1);
}

TEST_F(StdLib, MissingFileIsAnError)
{
    std::string path = dir + "/none.nut";
    EXPECT_TRUE(SQ_FAILED(sqstd_loadfile(v, path.c_str(), SQTrue)));
    EXPECT_EQ(LastError(), "cannot open the file");
    // Running the file fails at the loading step in the same way, before any script code starts.
    EXPECT_TRUE(SQ_FAILED(sqstd_dofile(v, path.c_str(), SQFalse, SQTrue)));
}

TEST_F(StdLib, CompiledClosureRoundTripsAndCorruptFilesAreRefused)
{
    std::string src = Write("fn.nut", "return function(a) { return \"got \" + a }\n");
    // The script returns its inner function, which is then on top, where the writer below expects
    // the closure. That function captures no outer variable; one that did could not be saved.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_dofile(v, src.c_str(), SQTrue, SQTrue)));
    std::string out = dir + "/fn.cnut";
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_writeclosuretofile(v, out.c_str())));
    sq_pop(v, 1);
    // The same call loads source and compiled files, so no separate loader is needed for the saved
    // closure.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_loadfile(v, out.c_str(), SQTrue)));
    sq_pushroottable(v);
    sq_pushinteger(v, 7);
    // The two parameters are 'this' and 7. The closure stays below the result, so two values are
    // popped afterwards.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 2, SQTrue, SQTrue)));
    const SQChar *s = nullptr;
    sq_getstring(v, -1, &s);
    EXPECT_STREQ(s, "got 7");
    sq_pop(v, 2);

    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    // Half the file, its first two bytes alone, and two fillings after a two-byte start. A signed
    // count read from 0x7F bytes is huge, and one from 0xFF bytes is -1, so the loader must not
    // rely on the sizes it reads.
    const std::string broken[] = {bytes.substr(0, bytes.size() / 2), bytes.substr(0, 2),
                                  std::string("\xFA\xFA") + std::string(64, '\x7F'),
                                  bytes.substr(0, 2) + std::string(bytes.size() - 2, '\xFF')};
    SQInteger top = sq_gettop(v);
    for (const std::string &b : broken) {
        std::string path = Write("broken.cnut", b);
        EXPECT_TRUE(SQ_FAILED(sqstd_loadfile(v, path.c_str(), SQTrue)));
        // Loading can fail after part of the closure has been read; even then nothing may remain
        // on the stack.
        EXPECT_EQ(sq_gettop(v), top);
    }
}

TEST_F(StdLib, RegistrationLeavesTheStackAsItWas)
{
    SQInteger top = sq_gettop(v);
    EXPECT_TRUE(SQ_SUCCEEDED(sqstd_register_bloblib(v)));
    EXPECT_TRUE(SQ_SUCCEEDED(sqstd_register_mathlib(v)));
    EXPECT_TRUE(SQ_SUCCEEDED(sqstd_register_stringlib(v)));
    EXPECT_EQ(sq_gettop(v), top);
}

TEST_F(StdLib, BlobsFromC)
{
    // The new blob is pushed on the stack and the pointer leads to its own bytes, so it is valid
    // only while the blob lives.
    SQUserPointer p = sqstd_createblob(v, 4);
    ASSERT_NE(p, nullptr);
    memcpy(p, "\x01\x02\x03\x04", 4);
    SQUserPointer q = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_getblob(v, -1, &q)));
    // The same address means that the bytes are shared, not copied.
    EXPECT_EQ(p, q);
    EXPECT_EQ(sqstd_getblobsize(v, -1), 4);
    // With the integer on top, -1 is no longer a blob. The size call then answers -1, which can't
    // be confused with the 0 of an empty blob.
    sq_pushinteger(v, 5);
    EXPECT_TRUE(SQ_FAILED(sqstd_getblob(v, -1, &q)));
    EXPECT_EQ(sqstd_getblobsize(v, -1), -1);
    sq_pop(v, 2);
}

TEST_F(StdLib, FormatFromC)
{
    sq_pushstring(v, "%s=%04d %.1f", -1);
    sq_pushstring(v, "n", -1);
    sq_pushinteger(v, 42);
    sq_pushfloat(v, 2.5f);
    SQChar *out = nullptr;
    SQInteger len = 0;
    // The index is that of the format string; its arguments are the slots above it, in order. The
    // text lies in memory owned by the VM, so it is copied at once.
    ASSERT_TRUE(SQ_SUCCEEDED(sqstd_format(v, -4, &len, &out)));
    EXPECT_EQ(std::string(out, (size_t)len), "n=0042 2.5");
    sq_pop(v, 4);
}

TEST(StdRex, CompileSearchAndCaptures)
{
    const SQChar *error = nullptr;
    SQRex *rex = sqstd_rex_compile("(\\d+)-(\\a+)", &error);
    ASSERT_NE(rex, nullptr);
    const char *text = "id 12-ab!";
    const SQChar *b = nullptr, *e = nullptr;
    ASSERT_TRUE(sqstd_rex_search(rex, text, &b, &e));
    EXPECT_EQ(std::string(b, e), "12-ab");
    // The whole match counts as number 0: 0 is "12-ab", 1 is "12" and 2 is "ab". That makes 3 the
    // first number out of range.
    EXPECT_EQ(sqstd_rex_getsubexpcount(rex), 3);
    SQRexMatch m;
    ASSERT_TRUE(sqstd_rex_getsubexp(rex, 2, &m));
    EXPECT_EQ(std::string(m.begin, (size_t)m.len), "ab");
    EXPECT_FALSE(sqstd_rex_getsubexp(rex, 3, &m));
    // A match must cover the whole text, while a search accepts a part of it.
    EXPECT_FALSE(sqstd_rex_match(rex, text));
    EXPECT_TRUE(sqstd_rex_match(rex, "7-x"));
    // The range holds only "12-", which leaves no letter for the last group.
    EXPECT_TRUE(sqstd_rex_searchrange(rex, text + 3, text + 6, &b, &e) == SQFalse) << "range stops before 'b'";
    sqstd_rex_free(rex);
    const char *bad[] = {"(a", "a)", "[b-a]", "a{,2}", "a{2", "a**", "[]", "", "\t"};
    for (const char *p : bad) {
        // Cleared for every pattern, so that a message from an earlier one can't satisfy the
        // check.
        error = nullptr;
        EXPECT_EQ(sqstd_rex_compile(p, &error), nullptr) << p;
        EXPECT_NE(error, nullptr) << p;
    }
}

// Two VMs side by side keep separate random sequences.
TEST(StdMath, RandomStateBelongsToEachVm)
{
    HSQUIRRELVM a = sq_open(256), b = sq_open(256);
    for (HSQUIRRELVM vm : {a, b}) {
        sq_pushroottable(vm);
        sqstd_register_mathlib(vm);
    }
    // Compiles and calls the code with the root table as 'this', then pops result and closure so
    // that the root table is on top again. Code without an integer result, such as srand(9), gives
    // 0.
    auto run = [](HSQUIRRELVM vm, const char *code) {
        sq_compilebuffer(vm, code, (SQInteger)strlen(code), "t", SQFalse);
        sq_pushroottable(vm);
        sq_call(vm, 1, SQTrue, SQFalse);
        SQInteger r = 0;
        sq_getinteger(vm, -1, &r);
        sq_pop(vm, 2);
        return r;
    };
    run(a, "srand(9)");
    run(b, "srand(9)");
    SQInteger a1 = run(a, "return rand()");
    // An extra draw from the first VM. With shared state the second VM would now get the third
    // number after the last seeding instead of the first.
    run(a, "rand()");
    EXPECT_EQ(run(b, "return rand()"), a1);
    sq_close(a);
    sq_close(b);
}

} // namespace
