// A VM owned by a job record whose log lines are collected, and helpers to run script text in it.
#pragma once
#include <gtest/gtest.h>

#include <QStringList>
#include <cstring>

#include "famicom_thread.h"
#include "script.h"

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QObject::connect(&job, &FamicomThread::log, [this](const QString& text) { logs << text; });
    v = qr_open(&job);
  }
  void TearDown() override { qr_close(v); }

  // Compiles and runs top-level script text; false on a compile or run-time error.
  bool load(const char* source) {
    SQInteger top = sq_gettop(v);
    bool ok = SQ_SUCCEEDED(sq_compilebuffer(v, source, SQInteger(strlen(source)), "test", SQTrue));
    if (ok) {
      sq_pushroottable(v);
      ok = SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue));
    }
    sq_settop(v, top);
    return ok;
  }

  // Runs `function go(job) { body }` with the record as the job handle.
  SQRESULT go(const std::string& body) {
    std::string source = "function go(job) {\n" + body + "\n}";
    if (!load(source.c_str())) return -100;
    return qr_call(v, "go", &job, 0);
  }

  FamicomThread job;
  QStringList logs;
  HSQUIRRELVM v = nullptr;
};
