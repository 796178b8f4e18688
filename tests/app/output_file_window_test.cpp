// The window's jobs and their output file: no name a user sees until the file is whole, in both
// ways of writing it, and every name the file system takes.
#include <QDir>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <sys/stat.h>

#include "job_request_fixture.h"

namespace {
class WindowOutputTest : public JobRequestTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    JobRequestTest::SetUp();
    if (hidden()) qputenv("Z64_NO_TMPFILE", "1");
  }
  void TearDown() override { qunsetenv("Z64_NO_TMPFILE"); }
  bool hidden() const { return GetParam(); }
  QStringList names() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_P(WindowOutputTest, ADumpHasNoNameUntilItIsWhole) {
  // 4 MiB/s: the 16 MiB dump lasts four seconds, time to look at the directory meanwhile.
  if (!mount({"--demo", "--rate", "4194304"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = file("game.n64");
  ASSERT_TRUE(write(reply, "an earlier dump"));
  click("Dump");
  ASSERT_TRUE(logged("Start dump rom..."));
  QStringList during = names();
  EXPECT_TRUE(during.removeOne("game.n64"));
  if (hidden()) {
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(during[0].startsWith(".z64aradad-")) << during[0].toStdString();
  } else {
    EXPECT_EQ(during, QStringList()) << "the unwritten file has no name";
  }
  EXPECT_EQ(read(reply), QByteArray("an earlier dump"));
  ASSERT_TRUE(finished());
  EXPECT_TRUE(log_lines(&page).contains(">Success!"));
  EXPECT_EQ(names(), QStringList{"game.n64"});
  EXPECT_TRUE(read(reply) == bytes(z64test::demo_rom()));
}

// The hidden name has a fixed length: a name of 242 to 255 bytes is written; a longer one is
// refused before anything is transferred.
TEST_P(WindowOutputTest, EveryNameTheFileSystemTakes) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  for (int length : {242, 255, 256}) {
    SCOPED_TRACE(length);
    reply = dir.filePath(QString(length, QChar('s')));
    const int before = log_lines(&page).size();
    click("Read RAM");
    ASSERT_TRUE(finished());
    if (length > 255) {
      EXPECT_TRUE(since(before).contains("Save file error." + reply + " (File name too long)"))
          << since(before).join('\n').toStdString();
      EXPECT_FALSE(since(before).contains("Start dump save..."));
      EXPECT_EQ(names(), QStringList());
    } else {
      EXPECT_TRUE(since(before).contains(">Success!")) << since(before).join('\n').toStdString();
      EXPECT_TRUE(read(reply) == bytes(z64test::demo_save()));
      EXPECT_EQ(names(), QStringList{QString(length, QChar('s'))});
      QFile::remove(reply);
    }
  }
}

// A name that is a pipe or a device is no file to replace: refused before the transfer, left as it is.
TEST_P(WindowOutputTest, APipeOrADeviceIsNeverReplaced) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  reply = file("fifo");
  ASSERT_EQ(mkfifo(QFile::encodeName(reply).constData(), 0600), 0);
  for (const char* job : {"Dump", "Read RAM"}) {
    SCOPED_TRACE(job);
    const int before = log_lines(&page).size();
    click(job);
    ASSERT_TRUE(finished());
    EXPECT_TRUE(since(before).contains("Save file error." + reply + " (not a regular file)"))
        << since(before).join('\n').toStdString();
    EXPECT_FALSE(since(before).contains("Start dump rom...") || since(before).contains("Start dump save..."));
    struct stat st;
    EXPECT_TRUE(stat(QFile::encodeName(reply).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
  }
}

// A disk without room for the dump: refused before the transfer, the earlier file untouched.
TEST_P(WindowOutputTest, AFullDiskIsFoundBeforeTheTransfer) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  QTemporaryDir small;
  ASSERT_TRUE(small.isValid());
  if (::mount("tmpfs", QFile::encodeName(small.path()).constData(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  reply = small.filePath("game.n64");
  ASSERT_TRUE(write(reply, "an earlier dump"));
  const int before = log_lines(&page).size();
  click("Dump");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains("Save file error." + reply + " (No space left on device)"))
      << since(before).join('\n').toStdString();
  EXPECT_FALSE(since(before).contains("Start dump rom..."));
  EXPECT_EQ(read(reply), QByteArray("an earlier dump"));
  EXPECT_EQ(QDir(small.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"game.n64"});
  umount(QFile::encodeName(small.path()).constData());
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowOutputTest, ::testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Hidden" : "Unnamed"; });
}  // namespace
