// The script host: what reaches the log, calls by name, and the argument readers natives use.
#include "script_fixture.h"

// Each test runs Squirrel text through the fixture's go or load, or calls a global with qr_call,
// and then compares the list that the job's log signal has filled. The two tests in which a
// qr_call fails also compare the stack top before and after, so a slot left behind counts as a
// failure. The last test opens its own VM without a job and can therefore check only a value the
// script leaves in the root table.
TEST_F(ScriptTest, PrintIsOneMessageCutAt1022Bytes) {
  ASSERT_EQ(go("local s = \"\"; for (local i = 0; i < 2000; i++) s += \"a\"; print(s);"), SQ_OK);
  ASSERT_EQ(logs.size(), 1);
  EXPECT_EQ(logs[0], QString(1022, 'a'));
}

TEST_F(ScriptTest, PrintWithLineBreaksIsOneMessage) {
  ASSERT_EQ(go("print(\"one\\ntwo\\nthree\");"), SQ_OK);
  EXPECT_EQ(logs, QStringList{"one\ntwo\nthree"});
}

TEST_F(ScriptTest, ErrorOutputReachesTheLogAndUtf8IsKept) {
  ASSERT_EQ(go("error(\"caf\xC3\xA9\");"), SQ_OK);
  EXPECT_EQ(logs, QStringList{QString::fromUtf8("caf\xC3\xA9")});
}

TEST_F(ScriptTest, CallingAMissingFunctionFailsSilently) {
  SQInteger top = sq_gettop(v);
  EXPECT_EQ(qr_call(v, "nothing_here", &job, 2, SQInteger(1), SQInteger(2)), -1);
  EXPECT_TRUE(logs.isEmpty());
  EXPECT_EQ(sq_gettop(v), top);
}

TEST_F(ScriptTest, CallPassesTheHandleThenTheIntegers) {
  ASSERT_TRUE(load("function f(...) { print(vargv.len() + \" \" + typeof vargv[0]);"
                   " for (local i = 1; i < vargv.len(); i++) print(vargv[i]); }"));
  // The handle itself is in vargv, so no integers give a length of 1 and two integers give 3.
  EXPECT_EQ(qr_call(v, "f", &job, 0), SQ_OK);
  EXPECT_EQ(qr_call(v, "f", &job, 2, SQInteger(16777216), SQInteger(-5)), SQ_OK);
  EXPECT_EQ(logs, (QStringList{"1 userpointer", "3 userpointer", "16777216", "-5"}));
}

TEST_F(ScriptTest, VmStaysUsableAfterAScriptError) {
  ASSERT_TRUE(load("function bad(job) { throw \"boom\"; } function good(job) { print(\"fine\"); }"));
  SQInteger top = sq_gettop(v);
  EXPECT_LT(qr_call(v, "bad", &job, 0), 0);
  EXPECT_EQ(sq_gettop(v), top);
  EXPECT_TRUE(logs.join("\n").contains("boom"));  // the error report reached the log
  logs.clear();
  EXPECT_EQ(qr_call(v, "good", &job, 0), SQ_OK);
  EXPECT_EQ(logs, QStringList{"fine"});
}

TEST_F(ScriptTest, RegisteredNativesAreRootGlobalsAndLeaveTheStack) {
  SQInteger top = sq_gettop(v);
  // The integers are read before the handle, so a wrong handle is reported only when their count
  // and types are right. With a * 10 + b, swapped arguments would show: 4 and 2 must give 42, not
  // 24.
  qr_function_register_global(v, "probe", [](HSQUIRRELVM vm) -> SQInteger {
    SQInteger a = 0, b = 0;
    if (SQ_FAILED(qr_argument_get(vm, 2, &a, &b))) return SQ_ERROR;
    SQUserPointer handle = nullptr;
    if (SQ_FAILED(qr_userpointer_get(vm, &handle))) return SQ_ERROR;
    sq_pushinteger(vm, a * 10 + b);
    return 1;
  });
  EXPECT_EQ(sq_gettop(v), top);
  struct Case {
    const char* call;
    const char* expected;
  } cases[] = {
      {"probe(job, 4, 2)", "42"},
      {"probe(job, 4)", "argument number error"},
      {"probe(job, 4, 2, 1)", "argument number error"},
      {"probe(job, 4, \"2\")", "argument type error"},
      {"probe(job, 4.0, 2)", "argument type error"},
      {"probe(1, 4, 2)", "1st argument must be d (userpointer)"},
  };
  for (const Case& c : cases) {
    logs.clear();
    // The script catches the error and prints it, so a result and an error both arrive as one log
    // line and go still returns SQ_OK.
    std::string body = std::string("try { print(") + c.call + "); } catch (e) { print(e); }";
    EXPECT_EQ(go(body), SQ_OK) << c.call;
    EXPECT_EQ(logs, QStringList{c.expected}) << c.call;
  }
}

TEST(ScriptHost, VmWithoutOwnerRunsQuietly) {
  HSQUIRRELVM v = qr_open(nullptr);
  const char source[] = "print(\"hidden\"); done <- 7;";
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, source, sizeof source - 1, "quiet", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  // sq_call has removed the root table but leaves the closure, which goes here.
  sq_pop(v, 1);
  sq_pushroottable(v);
  sq_pushstring(v, "done", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQInteger done = 0;
  EXPECT_TRUE(qr_long_get(v, -1, &done));
  EXPECT_EQ(done, 7);
  sq_pop(v, 2);
  qr_close(v);
}
