// z64cli run as a user runs it, in a temporary working directory, against a mounted z64sim.
#pragma once
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>

#include "sim_fixture.h"
#include "text_print.h"

namespace clitest {

const QString kDashes = "----------------------------------------";

struct CliRun {
  int code = -1;  // -1: killed by a signal or never finished
  QStringList lines;  // stdout
  QString err;        // stderr
};

inline QString z64cli_path() { return QString::fromLocal8Bit(getenv("Z64_BIN")) + "/z64cli"; }

// Starts z64cli in dir without waiting for it.
inline void start_cli(QProcess& p, const QString& dir, const QStringList& args) {
  p.setWorkingDirectory(dir);
  p.start(z64cli_path(), args);
}

inline CliRun finish_cli(QProcess& p) {
  CliRun r;
  if (!p.waitForFinished(120000)) return r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
  if (r.lines.last().isEmpty()) r.lines.removeLast();
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Z64_REQUIRE_SIM();
    ASSERT_TRUE(dir.isValid());
    // Where save writes keep their backups; z64cli inherits it.
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());
  }
  bool mount(const std::vector<std::string>& args) {
    bool ok = sim.start(args);
    EXPECT_TRUE(ok) << sim.error();
    return ok;
  }
  QString file(const char* name) const { return dir.filePath(name); }

  CliRun cli(const QStringList& args) {
    QProcess p;
    start_cli(p, dir.path(), args);
    return finish_cli(p);
  }

  QTemporaryDir dir;
  z64test::SimVolume sim;
};

}  // namespace clitest
