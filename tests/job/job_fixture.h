// The fixture of the whole-job tests: a job record whose signals are collected, run against a
// mounted z64sim with the default script.
#pragma once
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <cstdlib>

#include "famicom_thread.h"
#include "job_images.h"
#include "sim_fixture.h"

namespace jobtest {

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Z64_REQUIRE_SIM();
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.filePath("data").toLocal8Bit());  // where save writes keep backups
    // Functor connections without a context are direct: signals are taken on the job thread and
    // read only after wait().
    QObject::connect(&job, &FamicomThread::log, [this](const QString& t) { logs << t; });
    QObject::connect(&job, &FamicomThread::set_progress, [this](int ile, int max) { progress.append({ile, max}); });
    QObject::connect(&job, &FamicomThread::error, [this](int err) { results.append(err); });
    QObject::connect(&job, &FamicomThread::verdict, [this](int level, const QString& t) { verdicts.append({level, t}); });
    job.script_path = QByteArray(getenv("Z64_SOURCE")) + "/mapper/n64.nut";
  }

  bool mount(const std::vector<std::string>& args) {
    bool ok = sim.start(args);
    EXPECT_TRUE(ok) << sim.error();
    return ok;
  }
  QString file(const char* name) const { return dir.filePath(name); }
  QString script(const char* source) {
    QString path = file("script.nut");
    write_bytes(path, source);
    return path;
  }

  void run(int32_t type, const QString& path, int32_t size) {
    logs.clear();
    verdicts.clear();
    progress.clear();
    results.clear();
    job.type = type;
    job.file_path = QFile::encodeName(path);
    job.data_size = size;
    job.ram_size = size;
    job.start_job();
    job.wait();
  }
  // Every job ends with one set_progress(1, 1) and one result.
  void expect_end(int result) {
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), qMakePair(1, 1));
    EXPECT_EQ(results, QVector<int>{result});
  }

  QTemporaryDir dir;
  z64test::SimVolume sim;
  FamicomThread job;
  QStringList logs;
  QVector<QPair<int, QString>> verdicts;  // level, line
  QVector<QPair<int, int>> progress;
  QVector<int> results;
};

}  // namespace jobtest
