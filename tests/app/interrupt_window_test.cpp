// The window and a signal (SIGTERM from a logout, Ctrl-C in the terminal that started it): the
// job is asked to stop, the window closes once it has, a second signal changes nothing meanwhile.
// The cancel a signal raises holds for the whole process: each case runs in a process of its own
// (ctest runs every case apart).
#include <csignal>

#include "app_main.h"
#include "job_request_fixture.h"
#include "tab_dialog.h"

namespace {
// During a save write: its pieces are written and read back, then the previous save goes back.
TEST_F(JobRequestTest, ASignalDuringASaveWriteClosesTheWindowWithTheOldSave) {
  const QByteArray old_save = bytes(z64test::demo_save());
  // 64 KiB/s: the save write and its checks last about two seconds.
  if (!mount_demo_with_save(old_save, {"--rate", "65536"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  TabDialog window(".");
  auto* tab = window.findChild<MainTab*>();
  tab->setFileQuestions({}, [this](QWidget*, const QString&, const QString&, const QString&) { return reply; });
  close_on_interruption(&window);
  window.show();
  tab->push_info();
  reply = file("new.sav");
  QByteArray incoming(kSaveSize, 0);
  for (int i = 0; i < incoming.size(); ++i) incoming[i] = char(i * 7);
  ASSERT_TRUE(write(reply, incoming));
  QTest::mouseClick(button(tab, "Write RAM"), Qt::LeftButton);
  QElapsedTimer clock;
  clock.start();
  while (!log_lines(tab).contains("Start write save...") && clock.elapsed() < kDeadlineMs) QTest::qWait(5);
  ASSERT_TRUE(log_lines(tab).contains("Start write save..."));

  raise(SIGTERM);
  QTest::qWait(50);
  raise(SIGTERM);  // a second one neither ends the program nor cuts the write short
  EXPECT_TRUE(window.isVisible()) << "the window waits for the job";
  while (window.isVisible() && clock.elapsed() < kDeadlineMs) QTest::qWait(20);
  EXPECT_FALSE(window.isVisible());
  const QStringList lines = log_lines(tab);
  EXPECT_TRUE(lines.contains("The job is still running; the window closes when it has finished."));
  EXPECT_TRUE(lines.contains("Save verified.")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("The cartridge keeps its previous save."));
  EXPECT_TRUE(read(file("cart.sav")) == old_save);
  EXPECT_EQ(tab->lastWord(), "Interrupted by SIGTERM: the save write was undone and read back; the cartridge keeps "
                             "its previous save.");
}

// During a dump: it stops at its next piece, the window closes, no file is written, and the last
// word for the terminal says so.
TEST_F(JobRequestTest, ASignalDuringADumpClosesTheWindowWithoutAFile) {
  if (!mount({"--demo", "--rate", "1000000"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  TabDialog window(".");
  auto* tab = window.findChild<MainTab*>();
  tab->setFileQuestions([this](QWidget*, const QString&, const QString&, const QString&) { return reply; }, {});
  close_on_interruption(&window);
  window.show();
  reply = file("game.n64");
  QTest::mouseClick(button(tab, "Dump"), Qt::LeftButton);
  QElapsedTimer clock;
  clock.start();
  while (!log_lines(tab).contains("Start dump rom...") && clock.elapsed() < kDeadlineMs) QTest::qWait(5);
  ASSERT_TRUE(log_lines(tab).contains("Start dump rom..."));
  raise(SIGINT);
  while (window.isVisible() && clock.elapsed() < kDeadlineMs) QTest::qWait(20);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(log_lines(tab).contains(">Operation failure.")) << log_lines(tab).join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(reply));
  EXPECT_EQ(tab->lastWord(), "Interrupted by SIGINT: the job stopped. " + reply +
                                 " was not written; a file that was there under that name is untouched.");
}
}  // namespace
