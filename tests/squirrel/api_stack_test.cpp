// Embedding API: stack discipline, pushing and reading values, calls between C++ and script.
#include "api_fixture.h"

namespace {

// Slot 1 of a native call holds 'this', so the script's two arguments are at 2 and 3. Returning 1
// tells the VM that the value on top is the result; returning 0 would mean there is none.
SQInteger native_add(HSQUIRRELVM v) {
    SQInteger a, b;
    sq_getinteger(v, 2, &a);
    sq_getinteger(v, 3, &b);
    sq_pushinteger(v, a + b);
    return 1;
}

// The top is read before the push, so the pushed result does not count itself. 'this' does count:
// count(1, 2, 3) gives 4.
SQInteger native_count_args(HSQUIRRELVM v) {
    sq_pushinteger(v, sq_gettop(v));
    return 1;
}

// With one free variable the top slot is that variable: for fv() slot 1 is 'this' and slot 2 the
// captured string, which is copied to the top and returned. With several, this would return only
// the last one.
SQInteger native_freevar(HSQUIRRELVM v) {
    // the free variable sits right after the arguments
    sq_push(v, sq_gettop(v));
    return 1;
}

TEST_F(SqVmTest, StackIndexesCountFromBottomAndTop) {
    EXPECT_EQ(sq_gettop(v), 0);
    sq_pushinteger(v, 1);
    sq_pushstring(v, "two", -1);
    sq_pushfloat(v, 3.5f);
    sq_pushbool(v, SQTrue);
    sq_pushnull(v);
    int tag = 0;
    sq_pushuserpointer(v, &tag);
    EXPECT_EQ(sq_gettop(v), 6);
    EXPECT_EQ(sq_gettype(v, 1), OT_INTEGER);
    // A negative index counts down from the top: with six values, -5 is slot 6 - 5 + 1 = 2, the
    // string.
    EXPECT_EQ(sq_gettype(v, -5), OT_STRING);
    EXPECT_EQ(sq_gettype(v, 3), OT_FLOAT);
    EXPECT_EQ(sq_gettype(v, -3), OT_BOOL);
    EXPECT_EQ(sq_gettype(v, -2), OT_NULL);
    SQUserPointer p = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserpointer(v, -1, &p)));
    EXPECT_EQ(p, &tag);
    SQFloat f;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getfloat(v, 3, &f)));
    EXPECT_FLOAT_EQ(f, 3.5f);
    const SQChar *s;
    EXPECT_TRUE(SQ_FAILED(sq_getstring(v, 1, &s)));
    // A refused read leaves its output alone, which is why a null pointer can be passed here.
    EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 2, nullptr)));
    EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 99, nullptr))); // out of range is refused, not read

    // Removing a slot moves everything above it down by one, so the float goes from slot 3 to slot
    // 2.
    sq_remove(v, 2);
    EXPECT_EQ(sq_gettop(v), 5);
    EXPECT_EQ(sq_gettype(v, 2), OT_FLOAT);
    sq_push(v, 1);
    EXPECT_EQ(sq_gettype(v, -1), OT_INTEGER);
    // Keeps the integer and the float, and drops the three values above them as well as the copy
    // just pushed.
    sq_settop(v, 2);
    EXPECT_EQ(sq_gettop(v), 2);
    sq_pop(v, 10); // more than there is: empties the stack only
    EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(SqVmTest, ScriptCallsNativeAndReadsGlobals) {
    // The count of 3 includes 'this'. In the mask '.' accepts any 'this' and each 'i' demands an
    // integer, so native_add can read its slots without testing their types.
    registerfn("add", native_add, 3, ".ii");
    ASSERT_EQ(run("x <- add(40, 2); y <- add(-1, 1)"), SQ_OK);
    EXPECT_EQ(global("x"), "42");
    EXPECT_EQ(global("y"), "0");
}

TEST_F(SqVmTest, HostCallsScriptFunctionWithArguments) {
    // The function reads k through 'this', so the result also shows which object the host passed:
    // 6 * 7 + 1 = 43.
    ASSERT_EQ(run("function mul(a, b) { return a * b + this.k } k <- 1"), SQ_OK);
    sq_pushroottable(v);
    sq_pushstring(v, "mul", -1);
    // The key on top is replaced by the value found, so the closure now sits directly above the
    // root table.
    ASSERT_EQ(sq_get(v, -2), SQ_OK);
    // This second root table is the 'this' of the call. It counts as a parameter, hence 3 below
    // for 'this', 6 and 7.
    sq_pushroottable(v);
    sq_pushinteger(v, 6);
    sq_pushinteger(v, 7);
    // The call takes its three parameters off the stack but leaves the closure, then pushes the
    // result because the first flag asks for it.
    ASSERT_EQ(sq_call(v, 3, SQTrue, SQTrue), SQ_OK);
    SQInteger r = 0;
    ASSERT_EQ(sq_getinteger(v, -1, &r), SQ_OK);
    EXPECT_EQ(r, 43);
    // the result is on top, the closure below it, the root table below that
    EXPECT_EQ(sq_gettype(v, -2), OT_CLOSURE);
    EXPECT_EQ(sq_gettop(v), 3);
    sq_pop(v, 3);
}

TEST_F(SqVmTest, NativeSeesItsArgumentsAndFreeVariables) {
    registerfn("count", native_count_args);
    ASSERT_EQ(run("n0 <- count(); n3 <- count(1, 2, 3)"), SQ_OK);
    EXPECT_EQ(global("n0"), "1"); // 'this' only
    EXPECT_EQ(global("n3"), "4");

    sq_pushroottable(v);
    sq_pushstring(v, "fv", -1);
    sq_pushstring(v, "captured", -1);
    // The closure takes the one free variable off the stack and is pushed in its place. That
    // leaves the root table, "fv" and the closure, so the root table is at -3 for the new slot.
    sq_newclosure(v, native_freevar, 1);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    ASSERT_EQ(run("r <- fv()"), SQ_OK);
    EXPECT_EQ(global("r"), "captured");
}

TEST_F(SqVmTest, TablesArraysAndIteration) {
    sq_newtable(v);
    sq_pushstring(v, "a", -1);
    sq_pushinteger(v, 1);
    // The table is at -3 because key and value lie above it; both are popped once the slot is
    // made.
    ASSERT_EQ(sq_newslot(v, -3, SQFalse), SQ_OK);
    sq_pushstring(v, "missing", -1);
    sq_pushinteger(v, 2);
    EXPECT_TRUE(SQ_FAILED(sq_set(v, -3))); // set needs an existing slot
    EXPECT_EQ(lasterror(), "the index 'missing' does not exist");
    // The next set finds the table at -3 again, so nothing of the refused pair may still be on the
    // stack here.
    sq_pushstring(v, "a", -1);
    sq_pushinteger(v, 5);
    ASSERT_EQ(sq_set(v, -3), SQ_OK);
    sq_pushstring(v, "a", -1);
    ASSERT_EQ(sq_rawget(v, -2), SQ_OK);
    SQInteger a;
    sq_getinteger(v, -1, &a);
    EXPECT_EQ(a, 5);
    sq_pop(v, 1);
    // Still one entry: the refused set added nothing, and the second one replaced the value of
    // 'a'.
    EXPECT_EQ(sq_getsize(v, -1), 1);

    sq_newarray(v, 0);
    for (int i = 0; i < 3; i++) {
        sq_pushinteger(v, i * 10);
        ASSERT_EQ(sq_arrayappend(v, -2), SQ_OK);
    }
    EXPECT_EQ(sq_getsize(v, -1), 3);
    SQInteger sum = 0;
    // A null on top starts an iteration. Each sq_next updates this iterator in place and pushes a
    // key and a value above it, with the array just below the iterator.
    sq_pushnull(v);
    while (SQ_SUCCEEDED(sq_next(v, -2))) {
        SQInteger k, val;
        sq_getinteger(v, -2, &k);
        sq_getinteger(v, -1, &val);
        sum += k + val;
        // Key and value must go in each round, so that the iterator is on top and the array at -2
        // for the next sq_next.
        sq_pop(v, 2);
    }
    // The iterator is still there when the loop ends; without this pop the array would not be at
    // -1 below.
    sq_pop(v, 1);
    EXPECT_EQ(sum, 0 + 1 + 2 + 0 + 10 + 20);
    ASSERT_EQ(sq_arraypop(v, -1, SQTrue), SQ_OK);
    sq_getinteger(v, -1, &a);
    EXPECT_EQ(a, 20);
    // Removes the popped element, the array and the table.
    sq_pop(v, 3);
    EXPECT_EQ(sq_gettop(v), 0);
}

// The capacity given to sq_newtableex only sizes the table up front: a huge or negative one must neither
// overflow the sizing arithmetic nor allocate without bound, and the table still grows as it fills.
TEST_F(SqVmTest, TableCapacityIsAHint) {
    for (SQInteger cap : {(SQInteger)-5, (SQInteger)0, (SQInteger)3, INT64_MAX / 2, INT64_MAX}) {
        sq_newtableex(v, cap);
        // A hundred entries are more than the small hints -5, 0 and 3 ask for, so those tables
        // must grow while they fill.
        for (SQInteger i = 0; i < 100; i++) {
            sq_pushinteger(v, i);
            sq_pushinteger(v, i * 2);
            ASSERT_EQ(sq_newslot(v, -3, SQFalse), SQ_OK);
        }
        EXPECT_EQ(sq_getsize(v, -1), 100) << cap;
        sq_pushinteger(v, 99);
        ASSERT_EQ(sq_rawget(v, -2), SQ_OK) << cap;
        SQInteger got = 0;
        sq_getinteger(v, -1, &got);
        EXPECT_EQ(got, 198) << cap;
        sq_pop(v, 2);
    }
}

struct Counter {
    int released = 0;
};

// Runs when an instance is freed and gets the pointer set by sq_setinstanceup. It only counts, and
// must not delete: the Counter is a local of the test.
SQInteger release_hook(SQUserPointer p, SQInteger) {
    static_cast<Counter *>(p)->released++;
    return 0;
}

// Slot 1 is the new instance. The Counter comes through the VM's foreign pointer, so the test has
// to set that before any script creates an object.
SQInteger counter_constructor(HSQUIRRELVM v) {
    auto *c = static_cast<Counter *>(sq_getforeignptr(v));
    sq_setinstanceup(v, 1, c);
    sq_setreleasehook(v, 1, release_hook);
    return 0;
}

TEST_F(SqVmTest, NativeClassInstancesCarryUserPointers) {
    Counter counter;
    sq_setforeignptr(v, &counter);
    sq_pushroottable(v);
    sq_pushstring(v, "Native", -1);
    ASSERT_EQ(sq_newclass(v, SQFalse), SQ_OK);
    // A type tag is compared by address only. The address of counter serves here both as the tag
    // and as the pointer each instance carries.
    sq_settypetag(v, -1, &counter);
    sq_pushstring(v, "constructor", -1);
    sq_newclosure(v, counter_constructor, 0);
    // The two identical lines work on different objects. The first stores the constructor in the
    // class at -3 and pops key and closure; then the root table is at -3 and receives the class
    // under "Native".
    ASSERT_EQ(sq_newslot(v, -3, SQFalse), SQ_OK);
    ASSERT_EQ(sq_newslot(v, -3, SQFalse), SQ_OK);
    sq_pop(v, 1);

    // Derived has no constructor of its own, so creating one runs the native constructor it
    // inherits.
    ASSERT_EQ(run("class Derived extends Native { function hi() { return 1 } }\n"
                  "obj <- Derived()"),
              SQ_OK);
    sq_pushroottable(v);
    sq_pushstring(v, "obj", -1);
    ASSERT_EQ(sq_get(v, -2), SQ_OK);
    SQUserPointer up = nullptr;
    // the tag of a base class is accepted; a foreign tag is refused
    ASSERT_EQ(sq_getinstanceup(v, -1, &up, &counter), SQ_OK);
    EXPECT_EQ(up, &counter);
    int other;
    EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v, -1, &up, &other)));
    // The instance must leave the stack before obj is cleared. Otherwise the stack would hold
    // another reference and the hook would not have run yet.
    sq_pop(v, 2);
    ASSERT_EQ(run("obj = null"), SQ_OK);
    EXPECT_EQ(counter.released, 1); // freed as soon as the last reference goes
}

TEST_F(SqVmTest, PrintFunctionAndForeignPointers) {
    int marker;
    sq_setforeignptr(v, &marker);
    EXPECT_EQ(sq_getforeignptr(v), &marker);
    EXPECT_EQ(sq_getprintfunc(v), sqtest_print);
    EXPECT_EQ(sq_geterrorfunc(v), sqtest_error);
    // Nothing is added between or after prints, so "a1" and "2.5" run together as "a12.5".
    ASSERT_EQ(run("print(\"a\" + 1); print(2.5); error(\"e\")"), SQ_OK);
    EXPECT_EQ(io.out, "a12.5");
    EXPECT_EQ(io.err, "e");
}

TEST_F(SqVmTest, ObjectHandlesSurviveTheStack) {
    HSQOBJECT h;
    sq_resetobject(&h);
    // The table refers to itself, so reference counting alone can't free it; that takes the
    // collector.
    ASSERT_EQ(run("function make() { local t = { v = 7 }; t.self <- t; return t }"), SQ_OK);
    sq_pushroottable(v);
    sq_pushstring(v, "make", -1);
    sq_get(v, -2);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQTrue, SQTrue), SQ_OK);
    sq_getstackobj(v, -1, &h);
    // The handle is a plain copy that keeps nothing alive by itself. The reference has to be added
    // before the pop below takes the table off the stack.
    sq_addref(v, &h);
    sq_pop(v, 3);
    sq_collectgarbage(v); // a cycle, but held by the handle
    sq_pushobject(v, h);
    sq_pushstring(v, "v", -1);
    ASSERT_EQ(sq_get(v, -2), SQ_OK);
    SQInteger val;
    sq_getinteger(v, -1, &val);
    EXPECT_EQ(val, 7);
    sq_pop(v, 2);
    // Counts the references the host added, not those between objects: 1, although t.self refers
    // to the table too.
    EXPECT_EQ(sq_getrefcount(v, &h), 1u);
    EXPECT_TRUE(sq_release(v, &h));
    EXPECT_GE(sq_collectgarbage(v), 1); // now the cycle is garbage
}

TEST_F(SqVmTest, ToStringFormatsLikeTheLanguage) {
    struct Case {
        const char *expr, *text;
    } cases[] = {
        {"1.0", "1"},       {"0.1", "0.1"},      {"1.0/3", "0.333333"}, {"1e20", "1e+20"},
        {"-0x7FFFFFFFFFFFFFFF - 1", "-9223372036854775808"}, {"0x7FFFFFFFFFFFFFFF + 1", "-9223372036854775808"},
        {"'a'", "97"},      {"true", "true"},    {"null", "(null : 0x(nil))"}, {"16777217.0", "1.67772e+07"},
    };
    // Floats show six significant digits, so 16777217.0 becomes 1.67772e+07. Integers wrap at 64
    // bits, so the largest plus one prints as the smallest.
    for (const Case &c : cases) {
        ASSERT_EQ(run(std::string("r <- ") + c.expr), SQ_OK) << c.expr;
        EXPECT_EQ(global("r"), c.text) << c.expr;
    }
}

// A native debug hook hears the same events a script hook does; setting a script hook replaces it.
std::string g_hookevents;
void native_hook(HSQUIRRELVM, SQInteger type, const SQChar *src, SQInteger line, const SQChar *fname) {
    if (std::string(src ? src : "") != "test") return;
    g_hookevents += (char)type + std::to_string(line) + (fname ? fname : "-") + " ";
}

TEST_F(SqVmTest, NativeDebugHookHearsLinesCallsAndReturns) {
    g_hookevents.clear();
    sq_setnativedebughook(v, native_hook);
    ASSERT_EQ(run("function f(x) {\n return x * 2\n}\nr <- f(4)"), SQ_OK);
    EXPECT_EQ(g_hookevents, "c3main l3main l4main c2f l2f r2f r4main ");
    EXPECT_EQ(global("r"), "8");
    g_hookevents.clear();
    // A null in place of a script hook leaves no hook at all, so the next run must add nothing to
    // the cleared text.
    sq_pushnull(v);
    sq_setdebughook(v);
    ASSERT_EQ(run("r <- 1"), SQ_OK);
    EXPECT_EQ(g_hookevents, "");
}

} // namespace
