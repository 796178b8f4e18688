// Memory management: reference cycles, the collector's stress mode, weak references, sq_close.
#include "api_fixture.h"

namespace {

// Checks when objects are freed, by hanging userdata with a release hook on them and counting the
// hook's calls in a file-level counter. Scripts build cycles, drop them and run the collector; the
// count then shows which objects went and which stayed. The counter is shared, so each test that
// reads it sets it to 0 first. The last tests open VMs of their own, because closing them is what
// they examine.
SQInteger released = 0;

SQInteger count_release(SQUserPointer, SQInteger) {
    released++;
    return 0;
}

// A table or instance that holds the only reference to this userdata releases it when it is freed
// itself, so one hook call stands for one freed owner.
SQInteger make_tracked(HSQUIRRELVM v) {
    sq_newuserdata(v, 8);
    sq_setreleasehook(v, -1, count_release);
    return 1;
}

TEST_F(SqVmTest, CollectGarbageFreesCyclesOnly) {
    released = 0;
    registerfn("tracked", make_tracked);
    // Garbage once the script has ended: a and b holding each other, the node pointing to itself
    // and the closure capturing itself. The first two groups carry three tracked objects, the
    // closure none.
    ASSERT_EQ(run("local a = { u = tracked() }; local b = { u = tracked(), other = a }; a.other <- b\n"
                  "keep <- { u = tracked() }; keep.self <- keep\n"
                  "class Node { next = null; u = null }\n"
                  "local n = Node(); n.u = tracked(); n.next = n\n"
                  "local f; f = function() { return f }\n"),
              SQ_OK);
    EXPECT_EQ(released, 0); // cycles survive plain reference counting
    // A separate run, since the locals of the first one would still be reachable while it is
    // running.
    ASSERT_EQ(run("freed <- collectgarbage()"), SQ_OK);
    EXPECT_EQ(released, 3); // the kept cycle is still reachable from the root table
    EXPECT_NE(global("freed"), "0");
    ASSERT_EQ(run("keep = null; collectgarbage()"), SQ_OK);
    EXPECT_EQ(released, 4);
}

// The collector first marks what the main thread reaches; cycles it cannot reach but native code still
// holds (here only the sort's working copy, after the comparator emptied the array) must survive.
TEST_F(SqVmTest, CollectionKeepsCyclesOnlyANativeHolds) {
    // The tables go in as 3, 2, 1 and each refers to itself. Clearing the array inside the
    // comparator leaves them to the sort alone, so "3:123" shows that the sorted result was put
    // back with its tables intact.
    ASSERT_EQ(run("local a = []; for (local i = 3; i > 0; i--) { local t = {n = i}; t.me <- t; a.push(t) }\n"
                  "a.sort(function(x, y) { a.clear(); collectgarbage(); return x.n <=> y.n })\n"
                  "result <- a.len() + \":\" + a[0].n + a[1].n + a[2].n + \":\" + (a[0].me == a[0])"),
              SQ_OK)
        << lasterror();
    EXPECT_EQ(global("result"), "3:123:true");
}

// Beside such cycles, garbage that reaches into them goes, and they survive collection after collection.
TEST_F(SqVmTest, CyclesANativeHoldsKeepWhatTheyReachAcrossCollections) {
    released = 0;
    registerfn("tracked", make_tracked);
    // Each t holds a g, and each x, garbage after its round, holds the same g. Collecting x must
    // therefore drop its hold on g without freeing it, as g is still needed by t.
    ASSERT_EQ(run("a <- []\n"
                  "for (local i = 3; i > 0; i--) {\n"
                  "  local t = {n = i}, g = {u = tracked()}, x = {u = tracked()}\n"
                  "  t.me <- t; t.g <- g; g.me <- g; x.me <- x; x.g <- g; a.push(t)\n"
                  "}\n"
                  "a.sort(function(p, q) { a.clear(); for (local k = 0; k < 3; k++) collectgarbage(); return p.n <=> q.n })\n"
                  "collectgarbage(); collectgarbage()\n"
                  "result <- a.len() + \":\" + a[0].n + a[1].n + a[2].n + \":\" + (a[2].g.me == a[2].g)"),
              SQ_OK)
        << lasterror();
    EXPECT_EQ(global("result"), "3:123:true");
    EXPECT_EQ(released, 3); // the three x
    ASSERT_EQ(run("a = null; collectgarbage()"), SQ_OK);
    // The three g follow once the array and its tables are gone: 3 + 3 = 6.
    EXPECT_EQ(released, 6);
}

TEST_F(SqVmTest, ResurrectUnreachableReturnsTheCycle) {
    // After a = null only the table's own slot refers to it. The call hands back such objects in
    // an array instead of freeing them.
    ASSERT_EQ(run("local a = {}; a.me <- a; a = null\n"
                  "local found = resurrectunreachable()\n"
                  "n <- found.len(); t <- typeof found[0]"),
              SQ_OK);
    EXPECT_EQ(global("n"), "1");
    EXPECT_EQ(global("t"), "table");
}

TEST_F(SqVmTest, WeakReferencesFollowTheirTarget) {
    // Clearing the only strong reference frees the table at once, with no collection needed. For a
    // plain value such as 5, weakref() gives the value itself.
    ASSERT_EQ(run("local t = { x = 1 }; local w = t.weakref()\n"
                  "before <- w.ref().x; t = null; after <- w.ref()\n"
                  "local n = 5; same <- n.weakref() == 5"),
              SQ_OK);
    EXPECT_EQ(global("before"), "1");
    EXPECT_EQ(global("after"), "(null : 0x(nil))");
    EXPECT_EQ(global("same"), "true");
}

// Runs a program touching every kind of object with a collection before each allocation.
TEST_F(SqVmTest, StressCollectionKeepsLiveObjects) {
    sq_setgcstress(v, SQTrue);
    ASSERT_EQ(run("class A { v = null; constructor(x) { v = [x, { k = x }] } function get() { return v[1].k } }\n"
                  "class B extends A { function get() { return base.get() * 2 } }\n"
                  "function gen(n) { for (local i = 0; i < n; i++) yield A(i) }\n"
                  "local sum = 0\n"
                  "foreach (a in gen(20)) sum += B(a.get()).get()\n"
                  "local fs = []; for (local i = 0; i < 10; i++) { local j = i; fs.append(@() j) }\n"
                  "foreach (f in fs) sum += f()\n"
                  "local s = \"\"; for (local i = 0; i < 20; i++) s += i\n"
                  "local t = newthread(function(x) { local y = suspend(x + 1); return y * 2 })\n"
                  "sum += t.call(1) + t.wakeup(10)\n"
                  "result <- sum + \":\" + s.len()"),
              SQ_OK)
        << lasterror();
    sq_setgcstress(v, SQFalse);
    // The generator yields 0 to 19, which add up to 190 and are doubled by B; the closures add 45,
    // the thread 2 and then 20, in total 447. The string has 10 one-digit and 10 two-digit
    // numbers, so 30 characters.
    EXPECT_EQ(global("result"), std::to_string(2 * 190 + 45 + 2 + 20) + ":30");
}

TEST(SqClose, ClosingFreesCyclesAndRunsHooks) {
    released = 0;
    HSQUIRRELVM v = sq_open(64);
    sq_pushroottable(v);
    sq_pushstring(v, "tracked", -1);
    sq_newclosure(v, make_tracked, 0);
    // Table at -3, with key and value above it; the call pops those two and the table stays for
    // the next line.
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    // The second cycle is held by a local of a suspended thread, so closing has to free the stack
    // of a thread that never finished as well.
    const char *src = "g <- { u = tracked() }; g.me <- g\n"
                      "local t = newthread(function() { local c = { u = tracked() }; c.c <- c; suspend(c) })\n"
                      "t.call(); keep <- t";
    ASSERT_EQ(sq_compilebuffer(v, src, (SQInteger)strlen(src), "close", SQFalse), SQ_OK);
    sq_pushroottable(v);
    ASSERT_EQ(sq_call(v, 1, SQFalse, SQFalse), SQ_OK);
    sq_close(v);
    EXPECT_EQ(released, 2); // LeakSanitizer checks that nothing else is left behind
}

TEST(SqClose, VmsAreIndependent) {
    HSQUIRRELVM a = sq_open(64), b = sq_open(64);
    const char *src = "x <- 1";
    sq_compilebuffer(a, src, 6, "a", SQFalse);
    sq_pushroottable(a);
    ASSERT_EQ(sq_call(a, 1, SQFalse, SQFalse), SQ_OK);
    sq_pushroottable(b);
    sq_pushstring(b, "x", -1);
    // The key was created in the root table of the first VM only, so looking it up in the second
    // must fail.
    EXPECT_TRUE(SQ_FAILED(sq_get(b, -2)));
    sq_close(a);
    sq_close(b);
}

} // namespace
