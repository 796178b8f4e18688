// The N64 page's job requests, end to end against the simulated dumper. This binary has the
// dump script beside it in mapper/n64.nut.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextCodec>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "n64_images.h"
#include "fake_device.h"
#include "job_request_fixture.h"
#include "tab_dialog.h"

namespace {
TEST_F(JobRequestTest, DumpFromTheWindowWritesTheRomAndReportsProgress) {
  if (!mount({"--demo", "--rate", "8388608"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  ASSERT_EQ(settings()->getRomSize(), 16777216);
  reply = file("game.n64");
  QSignalSpy progress(page.findChild<QProgressBar*>(), SIGNAL(valueChanged(int)));
  const int before = log_lines(&page).size();
  click("Dump");
  // The identified cartridge's title proposed in the current directory; the job's own filter, then all files.
  EXPECT_EQ(save_asked,
            QStringList{"Read ROM to... | ./1080° Snowboarding (Euro).n64 | N64 Rom (*.n64);;All files (*)"});
  // The cartridge as Info shows it, the size it gives, then the start line.
  EXPECT_EQ(since(before).mid(0, 1), QStringList{"--Device information--"});
  EXPECT_EQ(from(since(before), "ROM size: 16777216 bytes (from the cartridge).").mid(0, 3),
            QStringList({"ROM size: 16777216 bytes (from the cartridge).", "Reading data from ROM to file:", reply}));
  EXPECT_FALSE(button(&page, "Info")->isEnabled());
  EXPECT_TRUE(button(&page, "Cancel")->isEnabled());
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains(">Success!")) << since(before).join("\n").toStdString();
  EXPECT_GT(progress.count(), 2);  // moved by the transfers, then rested
  // The bar shows the bytes, the speed and the time left while it moves.
  const QRegularExpression moving(R"(^\d+\.\d of 16\.0 MiB \(\d+%\), [\d.]+ [KMG]?i?B/s, (\d+:\d\d|less than a second) left$)");
  EXPECT_GE(bar_texts.filter(moving).size(), 3) << bar_texts.join("\n").toStdString();
  EXPECT_EQ(page.findChild<QProgressBar*>()->value(), 0);
  EXPECT_EQ(page.findChild<QProgressBar*>()->text(), "0%");
  EXPECT_FALSE(button(&page, "Cancel")->isEnabled());
  EXPECT_TRUE(read(reply) == bytes(z64test::demo_rom()));
}

// The real dialog: the proposed name in the current directory, and a name typed without an
// extension gets the filter's.
TEST_F(JobRequestTest, TheDialogProposesTheTitleAndAddsTheExtension) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  MainTab real;  // with the program's own dialogs, and no Info: the job identifies the cartridge
  real.show();
  struct Seen {
    QString directory, name;
    QStringList filters;
  } seen;
  for (const char* typed : {"mygame", "other.rom"}) {
    QTimer::singleShot(0, [&seen, typed] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      seen = {dialog->directory().absolutePath(), name->text(), dialog->nameFilters()};
      name->setText(typed);
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    const int before = log_lines(&real).size();
    QTest::mouseClick(button(&real, "Dump"), Qt::LeftButton);
    EXPECT_EQ(seen.directory, QDir(dir.path()).canonicalPath());
    EXPECT_EQ(seen.name, "1080° Snowboarding (Euro).n64");
    EXPECT_EQ(seen.filters, QStringList({"N64 Rom (*.n64)", "All files (*)"}));
    const QString expected = dir.filePath(strcmp(typed, "mygame") == 0 ? "mygame.n64" : "other.rom");
    EXPECT_EQ(from(log_lines(&real).mid(before), "Reading data from ROM to file:").mid(0, 2),
              QStringList({"Reading data from ROM to file:", expected}));
    QElapsedTimer clock;
    clock.start();
    while (!button(&real, "Dump")->isEnabled() && clock.elapsed() < kDeadlineMs) QTest::qWait(20);
    EXPECT_EQ(read(expected).size(), 16777216);
  }
  QDir::setCurrent(previous);
}

TEST_F(JobRequestTest, SaveReadAndWriteWithTheSettingsAtStartUp) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  // Without Info the save selections start at SRAM and 2 K; take the demo's 32 K by hand.
  pick(3, 4);
  reply = dir.filePath("game.sav");
  int before = log_lines(&page).size();
  click("Read RAM");
  // Identified by the request itself: its title proposed.
  EXPECT_EQ(save_asked,
            QStringList{"Read save to... | ./1080° Snowboarding (Euro).sav | N64 save (*.sav);;All files (*)"});
  EXPECT_EQ(from(since(before), "Save size: 32768 bytes (set by hand).").mid(0, 3),
            QStringList({"Save size: 32768 bytes (set by hand).", "Reading data from save to file:", reply}));
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains(">Success!"));
  const QByteArray save = read(reply);
  EXPECT_TRUE(save == bytes(z64test::demo_save()));

  // Write a changed save back and read it again: two more jobs on the same thread.
  QByteArray changed = save;
  for (int i = 0; i < changed.size(); i += 97) changed[i] = char(~changed[i]);
  QFile out(dir.filePath("changed.sav"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(changed);
  out.close();
  reply = out.fileName();
  before = log_lines(&page).size();
  click("Write RAM");
  EXPECT_EQ(open_asked,
            QStringList{"Get Save File. | ./1080° Snowboarding (Euro).sav | N64 Save (*.sav);;All files (*)"});
  EXPECT_EQ(from(since(before), "Writing save to cartridge from file:").mid(0, 2),
            QStringList({"Writing save to cartridge from file:", reply}));
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains(">Success!"));

  reply = dir.filePath("again.sav");
  click("Read RAM");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(read(reply) == changed);
}

// The name the dialog answers reaches the file system in the bytes the system knows it by. Qt
// holds names as text: in a UTF-8 locale a name that is not UTF-8 cannot come out of a dialog at
// all (Qt shows its bad bytes as U+FFFD), in an 8-bit locale every byte can. Under Latin-1,
// "café.sav" is the four bytes "caf\xe9" and ".sav", for the file the job writes and the one
// it reads alike.
TEST_F(JobRequestTest, FileNamesAreTheBytesOfTheLocale) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  QTextCodec::setCodecForLocale(QTextCodec::codecForName("ISO-8859-1"));
  const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xe9.sav";
  auto raw_contents = [&raw] {
    QByteArray data;
    int fd = open(raw.constData(), O_RDONLY);
    if (fd < 0) return data;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) data.append(chunk, int(n));
    close(fd);
    return data;
  };
  reply = dir.path() + QString::fromUtf8("/caf\u00e9.sav");
  click("Read RAM");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(0).contains(">Success!"));
  const QByteArray save = raw_contents();
  EXPECT_TRUE(save == bytes(z64test::demo_save())) << "not written under the locale's bytes";

  // Written back from the same name: the job reads the file those bytes name.
  QByteArray changed = save;
  for (int i = 0; i < changed.size(); i += 89) changed[i] = char(~changed[i]);
  int fd = open(raw.constData(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, changed.constData(), size_t(changed.size())), changed.size());
  close(fd);
  const int before = log_lines(&page).size();
  click("Write RAM");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains(">Success!")) << since(before).join("\n").toStdString();
  QTextCodec::setCodecForLocale(nullptr);
  reply = dir.filePath("again.sav");
  click("Read RAM");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(read(reply) == changed);
  unlink(raw.constData());  // QTemporaryDir, going by text, could not remove it
}

// Before Info the box holds defaults nobody chose (2 Mbit, 2 K): a job takes the identified sizes.
TEST_F(JobRequestTest, JobsBeforeInfoUseTheIdentifiedSizes) {
  const QByteArray old_save = bytes(z64test::demo_save());
  if (!mount_demo_with_save(old_save)) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = file("game.n64");
  click("Dump");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(log_lines(&page).contains("ROM size: 16777216 bytes (from the cartridge)."));
  EXPECT_TRUE(read(reply) == bytes(z64test::demo_rom()));

  // Write RAM before Info: the whole 32 KiB file, not its first 2 KiB.
  MainTab fresh;
  fresh.setFileQuestions({}, [this](QWidget*, const QString&, const QString&, const QString&) { return reply; });
  QByteArray incoming = old_save;
  for (int i = 0; i < incoming.size(); i += 97) incoming[i] = char(~incoming[i]);
  reply = file("changed.sav");
  ASSERT_TRUE(write(reply, incoming));
  QTest::mouseClick(button(&fresh, "Write RAM"), Qt::LeftButton);
  QElapsedTimer clock;
  clock.start();
  while (!button(&fresh, "Dump")->isEnabled() && clock.elapsed() < kDeadlineMs) QTest::qWait(20);
  const QStringList lines = log_lines(&fresh);
  EXPECT_TRUE(lines.contains("Save size: 32768 bytes (from the cartridge).")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains(">Success!"));
  EXPECT_TRUE(read(file("cart.sav")) == incoming);
  // The save it replaced is kept, and the verdict names the file.
  ASSERT_EQ(backups().size(), 1);
  const QString backup = dir.filePath("data/z64aradad/backups/") + backups()[0];
  EXPECT_TRUE(backups()[0].startsWith("1080_Snowboarding_Euro-")) << backups()[0].toStdString();
  EXPECT_TRUE(read(backup) == old_save);
  EXPECT_EQ(from(lines, ">Success!").mid(0, 2),
            QStringList({">Success!", "Verdict: the save was written and read back equal; the previous save is kept in " +
                                          backup + "."}));
}

// A size picked by hand since the last identification wins and the log says so; Info, or a job
// that identified the cartridge, makes the box the cartridge's again, so a pick made for one job
// (or one cartridge) never cuts the next dump.
TEST_F(JobRequestTest, ASizeSetByHandIsUsedAndSaidForOneIdentification) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  for (bool info_between : {true, false}) {
    SCOPED_TRACE(info_between ? "Info between the dumps" : "no Info between the dumps");
    page.push_info();
    pick(1, 2);  // "64 Mbit"
    reply = file("part.n64");
    click("Dump");
    ASSERT_TRUE(finished());
    EXPECT_TRUE(log_lines(&page).contains("ROM size: 8388608 bytes (set by hand; the cartridge's table row says 16777216)."));
    EXPECT_TRUE(read(reply) == bytes(z64test::demo_rom()).left(8388608));

    if (info_between) page.push_info();
    reply = file("whole.n64");
    const int before = log_lines(&page).size();
    click("Dump");
    ASSERT_TRUE(finished());
    EXPECT_TRUE(since(before).contains("ROM size: 16777216 bytes (from the cartridge)."));
    EXPECT_EQ(read(reply).size(), 16777216);
  }
}

// The bar moves at least every tenth, on a small cartridge too (a 32 Mbit size set by hand).
TEST_F(JobRequestTest, TheBarMovesAtLeastEveryTenthOfASmallCartridge) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  pick(1, 1);  // "32 Mbit"
  reply = file("small.n64");
  auto* bar = page.findChild<QProgressBar*>();
  QVector<int> values;
  QObject::connect(bar, &QProgressBar::valueChanged, [&] {
    if (bar->maximum() == 4194304) values << bar->value();
  });
  click("Dump");
  ASSERT_TRUE(finished());
  ASSERT_FALSE(values.isEmpty());
  EXPECT_EQ(values.last(), 4194304);
  for (int i = 0; i < values.size(); ++i)
    EXPECT_LE(values[i] - (i ? values[i - 1] : 0), 4194304 / 10) << i;
  EXPECT_TRUE(read(reply) == bytes(z64test::demo_rom()).left(4194304));
}

// A cartridge the table does not know is never dumped at a size nobody chose.
TEST_F(JobRequestTest, AnUnidentifiedCartridgeNeedsASizeSetByHand) {
  QByteArray rom(0x100000, 0);
  for (int i = 0; i < rom.size(); ++i) rom[i] = char(i * 7 + (i >> 9));
  const unsigned char head[4] = {0x80, 0x37, 0x12, 0x40};
  for (int k = 0; k < 4; ++k) rom[k] = char(head[k]);
  ASSERT_TRUE(write(file("unknown.z64"), rom));
  if (!mount({"--rom", file("unknown.z64").toStdString()})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = file("out.n64");
  for (const char* job : {"Dump", "Read RAM", "Write RAM"}) {
    const int before = log_lines(&page).size();
    click(job);
    const QString advice = QString("The cartridge was not identified; choose its %1 size under Settings.")
                               .arg(QString(job) == "Dump" ? "ROM" : "save");
    EXPECT_EQ(since(before).last(), advice) << job;
    EXPECT_TRUE(since(before).contains("--Device information--")) << job;
  }
  EXPECT_TRUE(save_asked.isEmpty());
  EXPECT_TRUE(open_asked.isEmpty());
  EXPECT_TRUE(button(&page, "Dump")->isEnabled());

  pick(1, 1);  // "32 Mbit": past the 1 MiB image the cartridge answers open bus
  click("Dump");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(log_lines(&page).contains("ROM size: 4194304 bytes (set by hand)."));
  EXPECT_TRUE(read(reply).left(rom.size()) == rom);
  EXPECT_EQ(read(reply).size(), 4194304);
}

// A save file must be exactly the save's size; anything else is refused before the dumper is
// used, and neither the save nor the backups change.
TEST_F(JobRequestTest, WriteRamRefusesAFileOfAnotherSize) {
  const QByteArray old_save = bytes(z64test::demo_save());
  if (!mount_demo_with_save(old_save)) GTEST_SKIP() << z64test::SimVolume::unavailable();
  struct Case {
    const char* name;
    QByteArray contents;
  } cases[] = {{"the default 2 K", QByteArray(2048, 'a')},
               {"one byte too many", QByteArray(kSaveSize + 1, 'b')},
               {"the ROM image", bytes(z64test::demo_rom())}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reply = file("wrong.sav");
    ASSERT_TRUE(write(reply, c.contents));
    const int before = log_lines(&page).size();
    click("Write RAM");
    ASSERT_TRUE(finished());
    const QString refusal = QString("The file holds %1 bytes and the cartridge's save 32768: a save file must be "
                                    "exactly the save's size. Nothing was written.")
                                .arg(c.contents.size());
    EXPECT_EQ(from(since(before), "Read file :" + reply).mid(0, 3),
              QStringList({"Read file :" + reply, refusal, ">Operation failure."}));
    EXPECT_TRUE(read(file("cart.sav")) == old_save);
  }
  // A folder is no save file, and the log says why.
  reply = file("folder.sav");
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.sav"));
  const int before = log_lines(&page).size();
  click("Write RAM");
  ASSERT_TRUE(finished());
  EXPECT_EQ(from(since(before), "Read file :" + reply).mid(0, 3),
            QStringList({"Read file :" + reply, "Open File error. (Is a directory)", ">Operation failure."}));
  EXPECT_TRUE(read(file("cart.sav")) == old_save);
  EXPECT_TRUE(backups().isEmpty());
}

// The old save cannot be kept as a file (the data folder is a file here): the write never begins.
TEST_F(JobRequestTest, WriteRamWritesNothingWhenTheOldSaveCannotBeKept) {
  const QByteArray old_save = bytes(z64test::demo_save());
  if (!mount_demo_with_save(old_save)) GTEST_SKIP() << z64test::SimVolume::unavailable();
  ASSERT_TRUE(write(file("data"), "a file where the data folder would be"));
  reply = file("new.sav");
  ASSERT_TRUE(write(reply, QByteArray(kSaveSize, 'n')));
  click("Write RAM");
  ASSERT_TRUE(finished());
  const QStringList lines = log_lines(&page);
  EXPECT_FALSE(lines.filter(QRegularExpression("^The save on the cartridge could not be kept in .*; nothing was "
                                               "written\\.$")).isEmpty())
      << lines.join('\n').toStdString();
  EXPECT_FALSE(lines.contains("Start write save..."));
  EXPECT_TRUE(lines.contains(">Operation failure."));
  EXPECT_TRUE(read(file("cart.sav")) == old_save);
}

// A save write that fails ends with a verdict saying what the cartridge holds: its old save, written back
// and read back equal, or a save that may be part old, part new, with the backup to write back named.
TEST_F(JobRequestTest, AFailedSaveWriteSaysWhatTheCartridgeHolds) {
  const QByteArray old_save = bytes(z64test::demo_save());
  // Info, then the old save read whole twice: the device dies inside the read-back of the new save.
  const std::string dies_in_read_back = std::to_string(10240 + 2 * kSaveSize + 100);
  const struct {
    const char* name;
    std::vector<std::string> sim;
    const char* verdict;
  } cases[] = {
      {"writes that do not take", {"--lose-save-writes"},
       "Verdict: the new save was not kept: the cartridge's previous save was written back "
       "and reads back equal. It is also kept in "},
      {"a device that dies reading the new save back", {"--fail-after", dies_in_read_back},
       "Verdict: the save write did not complete and the previous save could not be written back: the "
       "cartridge's save may be part old, part new. Clean the contacts and write the previous save, kept in "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!mount_demo_with_save(old_save, c.sim)) GTEST_SKIP() << z64test::SimVolume::unavailable();
    reply = file("new.sav");
    ASSERT_TRUE(write(reply, QByteArray(kSaveSize, 'n')));
    const int before = log_lines(&page).size();
    click("Write RAM");
    ASSERT_TRUE(finished());
    const QStringList lines = from(since(before), ">Operation failure.");
    ASSERT_GE(lines.size(), 2) << since(before).join('\n').toStdString();
    EXPECT_TRUE(lines[1].startsWith(c.verdict)) << lines[1].toStdString();
    sim.stop();
  }
}

// A bad contact in a save's second read: Read RAM writes no file, Write RAM stops before its first
// write command and keeps no backup; both say what to do, and the cartridge keeps its save.
TEST_F(JobRequestTest, ASaveThatDoesNotReadTheSameTwiceStopsBothSaveJobs) {
  const QByteArray old_save = bytes(z64test::demo_save());
  const QString differs = "The save does not read the same twice: byte 0x00400 read again is not the byte read "
                          "first. Nothing was written. Clean the cartridge's contacts, reseat it and try again.";
  ASSERT_TRUE(write(file("new.sav"), QByteArray(kSaveSize, 'n')));
  const struct {
    const char* button;
    const char* file;
    const char* verdict;
  } cases[] = {{"Read RAM", "read.sav", "Verdict: no save was read and no file was written."},
               {"Write RAM", "new.sav", "Verdict: nothing was written; the cartridge keeps its save."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    QFile::remove(file("trace"));
    if (!mount_demo_with_save(old_save, {"--flaky-save", "2", "--trace", file("trace").toStdString()}))
      GTEST_SKIP() << z64test::SimVolume::unavailable();
    reply = file(c.file);
    const int before = log_lines(&page).size();
    click(c.button);
    ASSERT_TRUE(finished());
    sim.stop();
    const QStringList lines = since(before);
    SCOPED_TRACE(lines.join('\n').toStdString());
    EXPECT_TRUE(lines.contains(differs));
    EXPECT_EQ(from(lines, ">Operation failure.").mid(0, 2), QStringList({">Operation failure.", c.verdict}));
    EXPECT_FALSE(lines.contains("Start write save..."));
    EXPECT_FALSE(QFile::exists(file("read.sav")));
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_TRUE(read(file("cart.sav")) == old_save);
    EXPECT_FALSE(read(file("trace")).contains("op=0x04")) << "a write command reached the cartridge";
  }
}

// A cartridge whose table row has no save memory: a save job needs a save size picked by hand.
TEST_F(JobRequestTest, ACartridgeWithoutSaveMemoryNeedsASaveSizeSetByHand) {
  FakeDevice no_save(n64_header(0x85C18B16, 0xDF9622AF));
  for (const char* job : {"Read RAM", "Write RAM"}) {
    click(job);
    EXPECT_EQ(log_lines(&page).last(), "The cartridge has no save memory; choose a save size under Settings.") << job;
  }
  EXPECT_TRUE(save_asked.isEmpty());
  EXPECT_TRUE(open_asked.isEmpty());
  pick(3, 4);  // "32 K"
  const int before = log_lines(&page).size();
  click("Read RAM");
  EXPECT_EQ(save_asked.size(), 1);
  EXPECT_TRUE(since(before).contains("Save size: 32768 bytes (set by hand)."));
}

TEST_F(JobRequestTest, EepromCartridgeRefusesSaveTransfersUntilAnotherTypeIsPicked) {
  FakeDevice eeprom(n64_header(0xC9176D39, 0xEA4779D1));  // 16 Kbit EEPROM
  page.push_info();
  ASSERT_EQ(settings()->getEEPType(), 1);
  ASSERT_EQ(settings()->getRamSize(), 2048);
  reply = file("x.sav");
  int before = log_lines(&page).size();
  click("Read RAM");
  EXPECT_EQ(since(before).last(), "Not enabled (EEP/FRAM Read) in this client");
  before = log_lines(&page).size();
  click("Write RAM");
  EXPECT_EQ(since(before).last(), "Not enabled (EEP/FRAM Write) in this client");
  EXPECT_TRUE(save_asked.isEmpty());
  EXPECT_TRUE(open_asked.isEmpty());
  settings()->_setItem2(2);  // a selection by program is no pick of the user's
  click("Read RAM");
  EXPECT_TRUE(save_asked.isEmpty());
  // Picking FLASH RAM or SRAM by hand lets the request through to its dialog.
  reply.clear();
  pick(2, 2);
  click("Read RAM");
  EXPECT_EQ(save_asked.size(), 1);
  pick(2, 0);
  before = log_lines(&page).size();
  click("Read RAM");
  EXPECT_EQ(save_asked.size(), 2);
  EXPECT_TRUE(since(before).contains("Save size: 2048 bytes (from the cartridge)."));
}

// The window's report is the image's name + ".txt": where that name is too long, the dump fails
// before the transfer and writes no image.
TEST_F(JobRequestTest, AReportThatCannotBeWrittenFailsBeforeTheTransfer) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  for (QCheckBox* box : settings()->findChildren<QCheckBox*>())
    if (box->text() == "Dump report") box->setChecked(true);
  reply = dir.filePath(QString(251, QChar('r')) + ".n64");  // 255 bytes; the report's 259
  const int before = log_lines(&page).size();
  click("Dump");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains("The report could not be written: " + reply + ".txt (File name too long)"))
      << since(before).join('\n').toStdString();
  EXPECT_FALSE(since(before).contains("Start dump rom..."));
  EXPECT_TRUE(since(before).contains(">Operation failure."));
  EXPECT_FALSE(QFile::exists(reply));
}

// FLASH RAM picked alone, on a cartridge whose row says SRAM: the chip's one size comes with it,
// as z64cli's --save-type flashram gives it.
TEST_F(JobRequestTest, FlashRamPickedAloneBringsItsSize) {
  ASSERT_TRUE(write(file("cart.sav"), QByteArray(131072, '\x3C')));
  if (!mount({"--demo", "--flashram", "--save", file("cart.sav").toStdString()}))
    GTEST_SKIP() << z64test::SimVolume::unavailable();
  pick(2, 2);  // FLASH RAM; the save size stays the box's
  reply = file("flash.sav");
  const int before = log_lines(&page).size();
  click("Read RAM");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains("Save size: 131072 bytes (of a FlashRAM; the cartridge's table row says 32768)."))
      << since(before).join('\n').toStdString();
  EXPECT_TRUE(since(before).contains(">Success!"));
  EXPECT_TRUE(read(reply) == QByteArray(131072, '\x3C'));
}

// A FlashRAM cartridge as Info identifies it: Read RAM and Write RAM move its 128 KiB save through
// the chip, the write read back; a write whose erase fails leaves the whole save it found.
// Read RAM and Write RAM move the whole save through the chip, the write read back and the old
// save kept as a backup; a write whose erase fails, a file of another size and FLASH RAM chosen
// at another size leave the whole save the chip held.
TEST_F(FlashRamJobRequestTest, SaveReadAndWrite) {
  // The ninth erase is the first of the second write.
  if (!mount_flashram({"--flash-fault", "erase:9"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  pick(2, 2);  // FLASH RAM, with the box's 2 K
  pick(3, 0);
  QString lines = job("Write RAM", "1.sav");
  EXPECT_TRUE(lines.contains("A FlashRAM save is 131072 bytes, not 2048: choose 128 K as the save size.\n"
                             ">Operation failure.")) << lines.toStdString();
  EXPECT_TRUE(read(file("cart.sav")) == saves[0]);

  page.push_info();
  ASSERT_EQ(settings()->getEEPType(), 2);
  ASSERT_EQ(settings()->getRamSize(), 131072);
  lines = job("Read RAM", "read.sav");
  EXPECT_TRUE(lines.contains("FlashRAM silicon ID 11118001 00C2001E (29L1100)"));
  EXPECT_TRUE(lines.contains("\n>Success!")) << lines.toStdString();
  EXPECT_TRUE(read(reply) == saves[0]);

  ASSERT_TRUE(write(file("short.sav"), saves[1].left(kSaveSize)));
  lines = job("Write RAM", "short.sav");
  EXPECT_TRUE(lines.contains("The file holds 32768 bytes and the cartridge's save 131072: a save file must be "
                             "exactly the save's size. Nothing was written.")) << lines.toStdString();
  EXPECT_TRUE(backups().isEmpty());

  lines = job("Write RAM", "1.sav");
  EXPECT_TRUE(lines.contains("Save verified.\n>Success!")) << lines.toStdString();
  EXPECT_TRUE(read(file("cart.sav")) == saves[1]);
  ASSERT_EQ(backups().size(), 1);
  EXPECT_TRUE(read(file("data/z64aradad/backups/") + backups()[0]) == saves[0]);

  lines = job("Write RAM", "2.sav");
  EXPECT_TRUE(lines.contains("FlashRAM erase of sector 0 failed (status 0x02)"));
  EXPECT_TRUE(lines.contains("The cartridge keeps its previous save.")) << lines.toStdString();
  EXPECT_TRUE(lines.contains("\n>Operation failure."));
  EXPECT_TRUE(read(file("cart.sav")) == saves[1]);
}

// A chip whose array reads start at twice the offset asked: Read RAM and Write RAM read its save
// a second time page by page, find the two differ and stop: no file, no erase, no program.
TEST_F(FlashRamJobRequestTest, ReadsThatDependOnTheirSplitStopBothSaveJobs) {
  if (!mount_flashram({"--flash-addressing", "halved", "--trace", file("trace").toStdString()}))
    GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  // Read page by page, byte 0xB1 is the chip's byte 0x131, one of the fixture's markers.
  const QString refusal =
      "FlashRAM reads depend on how they are split: byte 0x000B1 read in pieces of 8192 bytes is not the "
      "byte read page by page, so this chip's save cannot be read reliably. Nothing was written to the chip.";
  QString lines = job("Read RAM", "read.sav");
  EXPECT_TRUE(lines.contains(refusal)) << lines.toStdString();
  EXPECT_TRUE(lines.contains("\n>Operation failure."));
  EXPECT_FALSE(QFile::exists(file("read.sav")));
  lines = job("Write RAM", "1.sav");
  EXPECT_TRUE(lines.contains(refusal)) << lines.toStdString();
  EXPECT_FALSE(lines.contains("Start write save..."));
  EXPECT_TRUE(backups().isEmpty());
  sim.stop();
  EXPECT_TRUE(read(file("cart.sav")) == saves[0]);
  const QByteArray trace = read(file("trace"));
  EXPECT_TRUE(trace.contains("read array mode"));
  EXPECT_FALSE(trace.contains("sector erase") || trace.contains("program page")) << "the chip was changed";
}

// An erased chip reads the same however its reads are split: Read RAM reads it right; Write RAM
// finds the difference in the new save's read-back and leaves the chip erased.
TEST_F(FlashRamJobRequestTest, AnErasedChipOfAnyAddressingIsNeverLost) {
  const QByteArray erased(131072, char(0xFF));
  if (!mount_flashram({"--flash-addressing", "halved"}, erased)) GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  QString lines = job("Read RAM", "read.sav");
  EXPECT_TRUE(lines.contains("\n>Success!")) << lines.toStdString();
  EXPECT_TRUE(read(file("read.sav")) == erased);
  lines = job("Write RAM", "1.sav");
  EXPECT_TRUE(lines.contains("FlashRAM reads depend on how they are split: ")) << lines.toStdString();
  EXPECT_TRUE(lines.contains("The cartridge keeps its previous save.\n>Operation failure."));
  sim.stop();
  EXPECT_TRUE(read(file("cart.sav")) == erased);
}

// Cancel in the middle of the erasing and programming waits for the write and its check, then
// puts the old save back.
TEST_F(FlashRamJobRequestTest, CancelDuringAWriteLeavesTheOldSave) {
  if (!mount_flashram({"--rate", "8000000"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  reply = file("1.sav");
  cancel_save_write();
  EXPECT_TRUE(read(file("cart.sav")) == saves[0]);
}

TEST_F(JobRequestTest, CancelledDialogChangesNothing) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  for (const char* text : {"Dump", "Read RAM", "Write RAM"}) click(text);
  EXPECT_EQ(save_asked.size(), 2);
  EXPECT_EQ(open_asked.size(), 1);
  EXPECT_FALSE(log_lines(&page).contains("Reading data from ROM to file:"));
  EXPECT_TRUE(button(&page, "Dump")->isEnabled());
  EXPECT_FALSE(button(&page, "Cancel")->isEnabled());
  // The dumper was let go with each dialog: Info finds it free.
  const int before = log_lines(&page).size();
  page.push_info();
  EXPECT_FALSE(since(before).contains("The dumper is busy with another job."));
  EXPECT_TRUE(since(before).contains("--N64 Cartridge information--"));
}

// Cancel stops a dump at its next piece: a failure that says so, no file, the earlier file kept.
TEST_F(JobRequestTest, CancelDuringADumpStopsItAndWritesNothing) {
  // 1 MiB/s: the 16 MiB dump would last sixteen seconds, a piece one.
  if (!mount({"--demo", "--rate", "1048576"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = file("cancelled.n64");
  ASSERT_TRUE(write(reply, "an earlier dump"));
  click("Dump");
  ASSERT_TRUE(logged("Start dump rom..."));
  ASSERT_TRUE(button(&page, "Cancel")->isEnabled());
  QElapsedTimer clock;
  clock.start();
  click("Cancel");
  ASSERT_TRUE(finished());
  EXPECT_LT(clock.elapsed(), 8000) << "stopped at the next piece, not at the end";
  EXPECT_EQ(from(log_lines(&page), "The job was cancelled; no file was written.").mid(0, 3),
            QStringList({"The job was cancelled; no file was written.", ">Operation failure.",
                         "Verdict: cancelled: no dump was made and no file was written."}));
  EXPECT_EQ(read(reply), QByteArray("an earlier dump"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"cancelled.n64"});
}

// Cancel during a save write waits for the write and its check, then puts the old save back.
TEST_F(JobRequestTest, CancelDuringASaveWriteLeavesTheOldSave) {
  const QByteArray old_save = bytes(z64test::demo_save());
  // 32 KiB/s: the write and its check take a second each, time enough for the click to land.
  if (!mount_demo_with_save(old_save, {"--rate", "32768"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  QByteArray incoming(kSaveSize, 0);
  for (int i = 0; i < incoming.size(); ++i) incoming[i] = char(i * 13);
  reply = file("new.sav");
  ASSERT_TRUE(write(reply, incoming));
  cancel_save_write();
  EXPECT_TRUE(read(file("cart.sav")) == old_save);
}

// Another program holds the dumper, caught in the middle of reading its identity block: Info and
// every job button get the busy line and nothing else, and no dialog is shown.
TEST_F(JobRequestTest, ADumperHeldByAnotherProgramIsBusyForInfoAndEveryJob) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  int held[2];
  const char* files[2] = {"CMD.CMD", "V-DRIVER.DMP"};
  for (int i = 0; i < 2; ++i) {
    held[i] = open(sim.path(files[i]).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held[i], LOCK_EX | LOCK_NB), 0) << files[i];
  }
  for (const char* text : {"Info", "Dump", "Read RAM", "Write RAM"}) {
    const int before = log_lines(&page).size();
    click(text);
    EXPECT_EQ(since(before), QStringList{"The dumper is busy with another job."}) << text;
  }
  EXPECT_TRUE(save_asked.isEmpty());
  EXPECT_TRUE(open_asked.isEmpty());
  for (int fd : held) close(fd);
}

TEST_F(JobRequestTest, FailuresOfTheJobComeBackToAnIdlePage) {
  // No device at all: the request ends at its look for the dumper, before any dialog.
  {
    QTemporaryDir empty;
    qputenv("Z64_MOUNT_ROOT", empty.path().toLocal8Bit());
    reply = file("none.n64");
    for (const char* job : {"Dump", "Read RAM", "Write RAM"}) {
      SCOPED_TRACE(job);
      const int before = log_lines(&page).size();
      click(job);
      const QStringList lines = since(before);
      EXPECT_EQ(lines.value(0), "Can not found dump device.");
      EXPECT_EQ(lines.value(1), "Looked for the dumper's volume under " + empty.path() + "/ (from Z64_MOUNT_ROOT).");
      EXPECT_TRUE(lines.value(2).startsWith("Plug the dumper in, or set Z64_MOUNT_ROOT"));
    }
    EXPECT_TRUE(save_asked.isEmpty());
    EXPECT_TRUE(open_asked.isEmpty());
    EXPECT_FALSE(QFile::exists(reply));
    qunsetenv("Z64_MOUNT_ROOT");
  }
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = file("no/such/folder/game.n64");
  const int before = log_lines(&page).size();
  click("Dump");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains("Save file error." + reply + " (No such file or directory)"))
      << since(before).join("\n").toStdString();
  EXPECT_TRUE(since(before).contains(">Operation failure."));
  EXPECT_FALSE(button(&page, "Cancel")->isEnabled());
}

// Closing the window while a job runs keeps it on screen and says why; it closes once the job has
// ended, so the program never runs on out of sight holding the dumper.
TEST_F(JobRequestTest, ClosingTheWindowDuringAJobWaitsForTheJob) {
  if (!mount({"--demo", "--rate", "8388608"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  TabDialog window(".");
  auto* tab = window.findChild<MainTab*>();
  reply = file("game.n64");
  tab->setFileQuestions([this](QWidget*, const QString&, const QString&, const QString&) { return reply; }, {});
  window.show();
  tab->push_info();
  QTest::mouseClick(button(tab, "Dump"), Qt::LeftButton);
  ASSERT_FALSE(button(tab, "Dump")->isEnabled());

  EXPECT_FALSE(window.close());
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(log_lines(tab).count("The job is still running; the window closes when it has finished."), 1);

  QElapsedTimer clock;
  clock.start();
  while (window.isVisible() && clock.elapsed() < kDeadlineMs) QTest::qWait(20);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(log_lines(tab).contains(">Success!"));
  EXPECT_TRUE(read(reply) == bytes(z64test::demo_rom()));
}
}  // namespace

namespace {
// A dump in the window ends with its verdict after the result line, in the verdict's colour: a
// dump a DAT in the user's directory lists (good), one no database lists with a sound boot checksum
// (unverified), one whose boot checksum fails (bad).
TEST_F(JobRequestTest, ADumpEndsWithItsVerdictInItsColour) {
  if (!z64test::SimVolume::unavailable().empty()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  constexpr size_t kSize = 4 << 20;  // the settings' 32 Mbit
  const n64test::Bytes listed = n64test::make_image(n64test::cic("6102"), kSize, 21);
  n64test::Bytes broken = n64test::make_image(n64test::cic("6102"), kSize, 22);
  broken[0x80000] ^= 1;
  QTemporaryDir data_home;
  ASSERT_TRUE(QDir(data_home.path()).mkpath("z64aradad/dat"));
  QFile dat(data_home.path() + "/z64aradad/dat/mine.dat");
  ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
  dat.write(n64test::dat_listing(listed, "Window Synth (USA)").c_str());
  dat.close();
  // A broken DAT beside it is reported with its line and left out.
  QFile broken_dat(data_home.path() + "/z64aradad/dat/broken.dat");
  ASSERT_TRUE(broken_dat.open(QIODevice::WriteOnly));
  broken_dat.write("clrmamepro (\n\tname \"x\"\n\tversion\n)\n");
  broken_dat.close();
  const QString broken_line = "DAT " + broken_dat.fileName() + ", line 3: \"version\" has no value; it is ignored.";
  const QByteArray saved_home = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data_home.path().toLocal8Bit());

  const struct {
    const char* name;
    n64test::Bytes image;
    QString verdict;  // its start
    const char* colour;
  } cases[] = {
      {"listed", listed, "Verdict: good dump: it is \"Window Synth (USA)\" of the DAT mine.dat (Nintendo - Nintendo 64, 2027.01.01).",
       "#1b7a2e"},
      {"unlisted", n64test::make_image(n64test::cic("6102"), kSize, 23), "Verdict: unverified: ", "#ffbf00"},
      {"broken", broken, "Verdict: bad dump: the boot checksum fails", "#c62828"},
      {"no N64 image", [&] {
         n64test::Bytes image = n64test::make_image(n64test::cic("6102"), kSize, 29);
         image[0] = 0x12;  // no byte order's 0x80 first
         return image;
       }(),
       "Verdict: bad dump: this is no N64 image", "#c62828"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString rom = dir.filePath(QString(c.name) + ".z64");
    ASSERT_TRUE(write(rom, bytes(c.image)));
    if (!mount({"--rom", rom.toStdString()})) break;
    pick(1, 1);  // 32 Mbit
    ASSERT_EQ(settings()->getRomSize(), int(kSize));
    reply = dir.filePath(QString(c.name) + ".n64");
    const int before = log_lines(&page).size();
    const int rules = separators(&page);
    click("Dump");
    ASSERT_TRUE(finished());
    const QStringList lines = since(before);
    const int success = int(lines.indexOf(">Success!"));
    ASSERT_GE(success, 0) << lines.join("\n").toStdString();
    ASSERT_GT(lines.size(), success + 1);
    EXPECT_TRUE(lines[success + 1].startsWith(c.verdict)) << lines[success + 1].toStdString();
    EXPECT_TRUE(lines.contains(broken_line)) << lines.join("\n").toStdString();
    EXPECT_EQ(separators(&page), rules + 2);  // the identification's block, then the job's
    // The verdict is the last paragraph before the rule, on its colour.
    const QString html = page.findChild<QTextEdit*>()->toHtml();
    const int at = int(html.lastIndexOf(lines[success + 1].left(20).toHtmlEscaped()));
    ASSERT_GE(at, 0);
    EXPECT_EQ(html.lastIndexOf("background-color:", at), html.lastIndexOf(QString("background-color:") + c.colour, at))
        << html.mid(html.lastIndexOf("background-color:", at), 40).toStdString();
    EXPECT_GE(html.lastIndexOf(c.colour, at), 0);
    sim.stop();
  }
  qputenv("XDG_DATA_HOME", saved_home);
}

// The window's passes and report, beside the other settings: passes that agree write the image and
// its report once; a flaky contact's passes differ, and nothing is written.
TEST_F(JobRequestTest, PassesAndTheReportFromTheSettingsBox) {
  if (!z64test::SimVolume::unavailable().empty()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  constexpr size_t kSize = 4 << 20;  // the settings' 32 Mbit
  const n64test::Bytes image = n64test::make_image(n64test::cic("6102"), kSize, 51);
  const QString rom = dir.filePath("cart.z64");
  ASSERT_TRUE(write(rom, bytes(image)));
  settings()->findChild<QSpinBox*>()->setValue(2);
  QCheckBox* report = nullptr;
  for (QCheckBox* box : settings()->findChildren<QCheckBox*>())
    if (box->text() == "Dump report") report = box;
  ASSERT_NE(report, nullptr);
  report->setChecked(true);

  for (bool flaky : {false, true}) {
    SCOPED_TRACE(flaky ? "flaky" : "stable");
    std::vector<std::string> args{"--rom", rom.toStdString()};
    if (flaky) args.push_back("--flaky");
    if (!mount(args)) break;
    pick(1, 1);  // 32 Mbit
    reply = dir.filePath(flaky ? "flaky.n64" : "stable.n64");
    const int before = log_lines(&page).size();
    click("Dump");
    ASSERT_TRUE(finished());
    const QStringList lines = since(before);
    SCOPED_TRACE(lines.join("\n").toStdString());
    if (flaky) {
      EXPECT_EQ(lines.filter(QRegularExpression("^Pass 2 of 2 differs from pass 1 in \\d+ bytes, first at 0x")).size(), 1);
      EXPECT_TRUE(lines.contains(">Operation failure."));
      EXPECT_EQ(lines.filter(QRegularExpression("^Verdict: bad dump: the passes differ")).size(), 1);
      EXPECT_FALSE(QFile::exists(reply));
      EXPECT_FALSE(QFile::exists(reply + ".txt"));
    } else {
      EXPECT_TRUE(lines.contains("Pass 2 of 2 is the same as pass 1."));
      EXPECT_TRUE(lines.contains(">Success!"));
      EXPECT_TRUE(read(reply) == QByteArray(reinterpret_cast<const char*>(image.data()), int(image.size())));
      const QStringList text = QString::fromUtf8(read(reply + ".txt")).split('\n');
      ASSERT_GE(text.size(), 18);
      EXPECT_TRUE(text[1].startsWith("Program: z64aradad "));
      EXPECT_EQ(text[4], "File: " + reply + " (z64)");
      EXPECT_EQ(text[10], QString("ROM size: %1 bytes (set by hand).").arg(kSize));
      EXPECT_EQ(text[17], "Passes: 2, all the same");
    }
    sim.stop();
  }
}
}  // namespace
