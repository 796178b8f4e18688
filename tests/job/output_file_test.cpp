// The output file of a job: nothing under any name a user sees until it is whole, then exactly
// the bytes under the target's name; hidden files of writers that are gone are cleaned up.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "job_files.h"
#include "job_images.h"

using namespace jobtest;

namespace {
const QByteArray kOld = "an earlier good file";
const QByteArray kNew = "the new image";

// Runs the body with unnamed files allowed or switched off as the file system refusing them would.
class OutputFileTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    if (GetParam()) setenv("Z64_NO_TMPFILE", "1", 1);
  }
  void TearDown() override { unsetenv("Z64_NO_TMPFILE"); }
  bool hidden_mode() const { return GetParam(); }

  QByteArray path(const QByteArray& name) const { return QFile::encodeName(dir.path()) + "/" + name; }
  QStringList names() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

  QTemporaryDir dir;
};

TEST_P(OutputFileTest, NothingVisibleUntilTheCommit) {
  for (bool earlier : {false, true}) {
    for (bool commits : {false, true}) {
      SCOPED_TRACE(testing::Message() << "earlier file " << earlier << ", commits " << commits);
      QFile::remove(dir.filePath("out"));
      if (earlier) {
        ASSERT_TRUE(write_bytes(dir.filePath("out"), kOld));
      }
      {
        OutputFile out(path("out"));
        QString reason;
        ASSERT_TRUE(out.create(reason)) << reason.toStdString();
        QStringList during = names();
        if (earlier) {
          EXPECT_TRUE(during.removeOne("out"));
        }
        // An unnamed file has no name at all; the fallback's is hidden, of one fixed length.
        if (hidden_mode()) {
          ASSERT_EQ(during.size(), 1);
          EXPECT_TRUE(during[0].startsWith(".z64aradad-")) << during[0].toStdString();
          EXPECT_EQ(during[0].size(), 33);
        } else {
          EXPECT_EQ(during, QStringList());
        }
        if (commits) {
          ASSERT_TRUE(out.commit(reinterpret_cast<const unsigned char*>(kNew.data()), size_t(kNew.size()), reason))
              << reason.toStdString();
        }
      }
      bool has_file = earlier || commits;
      EXPECT_EQ(names(), has_file ? QStringList{"out"} : QStringList());
      if (has_file) {
        EXPECT_EQ(read_bytes(dir.filePath("out")), commits ? kNew : kOld);
      }
    }
  }
}

TEST_P(OutputFileTest, NamesAndPathsAsTheFileSystemTakesThem) {
  struct Case {
    const char* what;
    QByteArray name;
    const char* refusal;  // empty: written
  } cases[] = {
      {"242 bytes", QByteArray(242, 'a'), ""},
      {"255 bytes", QByteArray(255, 'b'), ""},
      {"256 bytes", QByteArray(256, 'c'), "File name too long"},
      {"not UTF-8", "caf\xe9.sav", ""},
      {"no such directory", "no/such/out", "No such file or directory"},
      {"a directory", "sub", "Is a directory"},
      {"a trailing slash", "sub/", "Is a directory"},
      {"a pipe (as a device would be)", "fifo", "not a regular file"},
  };
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  ASSERT_EQ(mkfifo(path("fifo").constData(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutputFile out(path(c.name));
    QString reason;
    bool created = out.create(reason);
    EXPECT_EQ(reason.toStdString(), c.refusal);
    if (!created) continue;
    ASSERT_TRUE(out.commit(reinterpret_cast<const unsigned char*>(kNew.data()), size_t(kNew.size()), reason));
    int fd = open(path(c.name).constData(), O_RDONLY);
    EXPECT_GE(fd, 0) << "not written under exactly these bytes";
    if (fd >= 0) close(fd);
    unlink(path(c.name).constData());
  }
  struct stat st;
  EXPECT_TRUE(stat(path("fifo").constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the pipe is still there";
  unlink(path("fifo").constData());
  EXPECT_EQ(names(), QStringList());
}

// A file that must never overwrite one (a save's backup) keeps whatever is under the name.
TEST_P(OutputFileTest, AKeepingCommitNeverReplaces) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "a file is there" : "the name is free");
    QFile::remove(dir.filePath("kept"));
    if (earlier) {
      ASSERT_TRUE(write_bytes(dir.filePath("kept"), kOld));
    }
    OutputFile out(path("kept"));
    QString reason;
    ASSERT_TRUE(out.create(reason));
    EXPECT_EQ(out.commit(reinterpret_cast<const unsigned char*>(kNew.data()), size_t(kNew.size()), reason,
                         OutputFile::Existing::kKeep),
              !earlier);
    EXPECT_EQ(reason.toStdString(), earlier ? "File exists" : "");
    EXPECT_EQ(read_bytes(dir.filePath("kept")), earlier ? kOld : kNew);
    EXPECT_EQ(names(), QStringList{"kept"});
  }
}

// A process killed outright leaves its hidden file; the next output into the directory removes
// it, and only it: names of living writers, held files and other names stay.
TEST_P(OutputFileTest, HiddenFilesOfWritersThatAreGoneAreRemoved) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  auto hidden = [](pid_t pid, const char* random) {
    return QString::asprintf(".z64aradad-%08x-%s.part", unsigned(pid), random);
  };
  const QString dead = hidden(child, "00000001"), held = hidden(child, "00000002"),
                living = hidden(getpid(), "00000003");
  const QStringList kept = {held, living, ".z64aradad-zzzzzzzz-00000004.part", ".z64aradad-1-2.part", "user.part"};
  for (const QString& name : kept + QStringList{dead}) ASSERT_TRUE(write_bytes(dir.filePath(name), kOld));
  // As a writer on another machine sharing the directory would hold it.
  int lock = open(QFile::encodeName(dir.filePath(held)).constData(), O_RDONLY);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);

  OutputFile out(path("out"));
  QString reason;
  ASSERT_TRUE(out.create(reason));
  close(lock);
  for (const QString& name : kept) EXPECT_TRUE(names().contains(name)) << name.toStdString();
  EXPECT_FALSE(names().contains(dead));
}

INSTANTIATE_TEST_SUITE_P(Modes, OutputFileTest, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Hidden" : "Unnamed"; });
}  // namespace
