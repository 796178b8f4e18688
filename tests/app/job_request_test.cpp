// The N64 page's job requests, end to end against the simulated dumper. This binary has the
// dump script beside it in mapper/n64.nut.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCodec>
#include <fcntl.h>
#include <unistd.h>

#include "app_test_util.h"
#include "n64_images.h"
#include "fake_device.h"
#include "main_tab.h"
#include "settings.h"
#include "tab_dialog.h"
#include "sim_fixture.h"

namespace {
constexpr int kDeadlineMs = 60000;

class JobRequestTest : public AppTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    page.show();
    page.setFileQuestions(answer(&save_asked), answer(&open_asked));
  }
  // A file dialog that records its question and answers with `reply`.
  MainTab::FileQuestion answer(QStringList* asked) {
    return [this, asked](QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
      EXPECT_EQ(parent, &page);
      *asked << caption + " | " + start + " | " + filter;
      return reply;
    };
  }
  bool mount(const std::vector<std::string>& args = {"--demo"}) {
    std::string why = z64test::SimVolume::unavailable();
    if (!why.empty()) return false;
    bool ok = sim.start(args);
    EXPECT_TRUE(ok) << sim.error();
    return ok;
  }
  void click(const char* text) { QTest::mouseClick(button(&page, text), Qt::LeftButton); }
  // Waits, with the event loop running, until the job's result has come back; keeps the texts
  // the progress bar showed meanwhile.
  bool finished() {
    QElapsedTimer clock;
    clock.start();
    bar_texts.clear();
    while (!button(&page, "Dump")->isEnabled() && clock.elapsed() < kDeadlineMs) {
      QTest::qWait(20);
      const QString text = page.findChild<QProgressBar*>()->text();
      if (bar_texts.isEmpty() || bar_texts.last() != text) bar_texts << text;
    }
    return button(&page, "Dump")->isEnabled();
  }
  QStringList since(int line) const { return log_lines(&page).mid(line); }
  QByteArray read(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  Settings* settings() const { return page.findChild<Settings*>(); }

  QTemporaryDir dir;
  z64test::SimVolume sim;
  MainTab page;
  QString reply;
  QStringList save_asked, open_asked, bar_texts;
};

QByteArray bytes(const std::vector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size())); }

TEST_F(JobRequestTest, DumpFromTheWindowWritesTheRomAndReportsProgress) {
  if (!mount({"--demo", "--rate", "8388608"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  ASSERT_EQ(settings()->getRomSize(), 16777216);
  reply = dir.filePath("game.n64");
  QSignalSpy progress(page.findChild<QProgressBar*>(), SIGNAL(valueChanged(int)));
  const int before = log_lines(&page).size();
  click("Dump");
  // The identified cartridge's title proposed in the current directory; the Part's filter, then all files.
  EXPECT_EQ(save_asked,
            QStringList{"Read ROM to... | ./1080° Snowboarding (Euro).n64 | N64 Rom (*.n64);;All files (*)"});
  EXPECT_EQ(since(before).mid(0, 2), QStringList({"Reading data from ROM to file:", reply}));
  EXPECT_FALSE(button(&page, "Info")->isEnabled());
  EXPECT_TRUE(button(&page, "Cancel")->isEnabled());
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains(">Success!")) << since(before).join("\n").toStdString();
  EXPECT_GT(progress.count(), 2);  // moved by the transfers, then rested
  // The bar shows the bytes, the speed and the time left while it moves.
  const QRegularExpression moving(R"(^\d+\.\d of 16\.0 MiB \(\d+%\), [\d.]+ [KM]iB/s, \d+:\d\d left$)");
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
  MainTab real;  // with the program's own dialogs
  real.show();
  real.push_info();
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
    EXPECT_EQ(log_lines(&real).mid(before, 2), QStringList({"Reading data from ROM to file:", expected}));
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
  QMetaObject::invokeMethod(settings()->findChildren<QComboBox*>()[3], "activated", Q_ARG(int, 4));
  reply = dir.filePath("game.sav");
  int before = log_lines(&page).size();
  click("Read RAM");
  // Nothing identified: no name proposed.
  EXPECT_EQ(save_asked, QStringList{"Read save to... | . | N64 save (*.sav);;All files (*)"});
  EXPECT_EQ(since(before).mid(0, 2), QStringList({"Reading data from save to file:", reply}));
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
  EXPECT_EQ(open_asked, QStringList{"Get Save File. | . | N64 Save (*.sav);;All files (*)"});
  EXPECT_EQ(since(before).mid(0, 2), QStringList({"Writing save to cartridge from file:", reply}));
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

TEST_F(JobRequestTest, DumpUsesTheRomSizeOfTheSettings) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = dir.filePath("first.n64");
  click("Dump");
  ASSERT_TRUE(finished());
  const QByteArray rom = read(reply);
  EXPECT_EQ(rom.size(), 262144);  // the first row, "2 Mbit"
  EXPECT_TRUE(rom == bytes(z64test::demo_rom()).left(262144));
}

TEST_F(JobRequestTest, EepromCartridgeRefusesSaveTransfersUntilAnotherTypeIsPicked) {
  {
    FakeDevice eeprom(n64_header(0xC9176D39, 0xEA4779D1));  // 16 Kbit EEPROM
    page.push_info();
  }
  ASSERT_EQ(settings()->getEEPType(), 1);
  ASSERT_EQ(settings()->getRamSize(), 2048);
  reply = dir.filePath("x.sav");
  const int before = log_lines(&page).size();
  click("Read RAM");
  click("Write RAM");
  EXPECT_EQ(since(before), QStringList({"Not enabled (EEP/FRAM Read) in this client",
                                        "Not enabled (EEP/FRAM Write) in this client"}));
  EXPECT_EQ(separators(&page), 1);  // only Info's
  EXPECT_TRUE(save_asked.isEmpty());
  EXPECT_TRUE(open_asked.isEmpty());
  // Picking FLASH RAM or SRAM by hand lets the request through to its dialog.
  reply.clear();
  settings()->_setItem2(2);
  click("Read RAM");
  EXPECT_EQ(save_asked.size(), 1);
  QMetaObject::invokeMethod(settings()->findChildren<QComboBox*>()[2], "activated", Q_ARG(int, 0));
  click("Read RAM");
  EXPECT_EQ(save_asked.size(), 2);
}

// A FlashRAM cartridge as Info identifies it: Read RAM and Write RAM move its 128 KiB save through
// the chip, the write read back; a write whose erase fails leaves the whole save it found.
TEST_F(JobRequestTest, FlashRamCartridgeSaveReadAndWrite) {
  const std::vector<char> header = n64_header(0xBD8E206D, 0x98C35E1C);  // a FlashRAM row of the table
  QByteArray saves[3];
  for (int n = 0; n < 3; ++n) {
    saves[n] = QByteArray(131072, char(0x11 * (n + 1)));
    for (int i = 0; i < saves[n].size(); i += 61) saves[n][i] = char(i / 61 + n);
  }
  const QString cart = dir.filePath("cart.sav");
  auto put = [](const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
  };
  ASSERT_TRUE(put(dir.filePath("cart.z64"), QByteArray(header.data(), int(header.size()))));
  ASSERT_TRUE(put(cart, saves[0]) && put(dir.filePath("1.sav"), saves[1]) && put(dir.filePath("2.sav"), saves[2]));
  // The ninth erase is the first of the second write.
  if (!mount({"--rom", dir.filePath("cart.z64").toStdString(), "--flashram", "--save", cart.toStdString(),
              "--flash-fault", "erase:9"}))
    GTEST_SKIP() << z64test::SimVolume::unavailable();
  // Clicks a job button answering its dialog with a file of the folder; the job's log lines.
  auto job = [&](const char* text, const char* name) {
    reply = dir.filePath(name);
    const int before = log_lines(&page).size();
    click(text);
    EXPECT_TRUE(finished());
    return since(before).join("\n");
  };
  // FLASH RAM chosen by hand with a save size of 2 K: refused, the chip untouched.
  QMetaObject::invokeMethod(settings()->findChildren<QComboBox*>()[2], "activated", Q_ARG(int, 2));
  QMetaObject::invokeMethod(settings()->findChildren<QComboBox*>()[3], "activated", Q_ARG(int, 0));
  QString lines = job("Write RAM", "1.sav");
  EXPECT_TRUE(lines.contains("A FlashRAM save is 131072 bytes, not 2048: choose 128 K as the save size.\n"
                             ">Operation failure.")) << lines.toStdString();
  EXPECT_TRUE(read(cart) == saves[0]);

  page.push_info();
  ASSERT_EQ(settings()->getEEPType(), 2);
  ASSERT_EQ(settings()->getRamSize(), 131072);
  lines = job("Read RAM", "read.sav");
  EXPECT_TRUE(lines.contains("FlashRAM silicon ID 11118001 00C2001E (29L1100)"));
  EXPECT_TRUE(lines.contains("\n>Success!")) << lines.toStdString();
  EXPECT_TRUE(read(reply) == saves[0]);

  lines = job("Write RAM", "1.sav");
  EXPECT_TRUE(lines.contains("Save verified.\n>Success!")) << lines.toStdString();
  EXPECT_TRUE(read(cart) == saves[1]);

  lines = job("Write RAM", "2.sav");
  EXPECT_TRUE(lines.contains("FlashRAM erase of sector 0 failed (status 0x02)"));
  EXPECT_TRUE(lines.contains("The cartridge keeps its previous save.")) << lines.toStdString();
  EXPECT_TRUE(lines.contains("\n>Operation failure."));
  EXPECT_TRUE(read(cart) == saves[1]);
}

TEST_F(JobRequestTest, CancelledDialogChangesNothing) {
  const QStringList before = log_lines(&page);
  for (const char* text : {"Dump", "Read RAM", "Write RAM"}) click(text);
  EXPECT_EQ(save_asked.size(), 2);
  EXPECT_EQ(open_asked.size(), 1);
  EXPECT_EQ(log_lines(&page), before);
  EXPECT_TRUE(button(&page, "Dump")->isEnabled());
  EXPECT_FALSE(button(&page, "Cancel")->isEnabled());
}

TEST_F(JobRequestTest, CancelDuringADumpLetsItFinish) {
  // 1 MiB/s: the 2 Mbit dump lasts about a quarter of a second.
  if (!mount({"--demo", "--rate", "1048576"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = dir.filePath("cancelled.n64");
  click("Dump");
  const int before = log_lines(&page).size();
  ASSERT_TRUE(button(&page, "Cancel")->isEnabled());
  click("Cancel");
  EXPECT_EQ(log_lines(&page).size(), before);  // the page itself says nothing
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains(">Success!")) << since(before).join("\n").toStdString();
  EXPECT_EQ(read(reply).size(), 262144);
}

TEST_F(JobRequestTest, FailuresOfTheJobComeBackToAnIdlePage) {
  // No device at all, then a target folder that does not exist.
  {
    QTemporaryDir empty;
    qputenv("Z64_MOUNT_ROOT", empty.path().toLocal8Bit());
    reply = dir.filePath("none.n64");
    const int before = log_lines(&page).size();
    click("Dump");
    ASSERT_TRUE(finished());
    const QStringList lines = since(before);
    const int not_found = int(lines.indexOf("Can not found device."));
    ASSERT_GE(not_found, 0);
    EXPECT_EQ(lines.value(not_found + 1), "Looked for the dumper's volume under " + empty.path() + "/ (from Z64_MOUNT_ROOT).");
    EXPECT_TRUE(lines.value(not_found + 2).startsWith("Plug the dumper in, or set Z64_MOUNT_ROOT"));
    EXPECT_TRUE(since(before).contains(">Operation failure."));
    EXPECT_FALSE(QFile::exists(reply));
    qunsetenv("Z64_MOUNT_ROOT");
  }
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = dir.filePath("no/such/folder/game.n64");
  const int before = log_lines(&page).size();
  click("Dump");
  ASSERT_TRUE(finished());
  EXPECT_TRUE(since(before).contains("Save file error." + reply + " (No such file or directory)"))
      << since(before).join("\n").toStdString();
  EXPECT_TRUE(since(before).contains(">Operation failure."));
  EXPECT_FALSE(button(&page, "Cancel")->isEnabled());
}
}  // namespace

namespace {
// Closing the window while a job runs keeps it on screen and says why; it closes once the job has
// ended, so the program never runs on out of sight holding the dumper.
TEST_F(JobRequestTest, ClosingTheWindowDuringAJobWaitsForTheJob) {
  if (!mount({"--demo", "--rate", "8388608"})) GTEST_SKIP() << z64test::SimVolume::unavailable();
  TabDialog window(".");
  auto* tab = window.findChild<MainTab*>();
  reply = dir.filePath("game.n64");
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
  const QByteArray saved_home = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data_home.path().toLocal8Bit());

  const struct {
    const char* name;
    n64test::Bytes image;
    QString verdict;  // its start
    const char* colour;
  } cases[] = {
      {"listed", listed, "Verdict: good dump: it is No-Intro's \"Window Synth (USA)\".", "#1b7a2e"},
      {"unlisted", n64test::make_image(n64test::cic("6102"), kSize, 23), "Verdict: unverified: ", "#ffbf00"},
      {"broken", broken, "Verdict: bad dump: the boot checksum fails", "#c62828"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString rom = dir.filePath(QString(c.name) + ".z64");
    QFile f(rom);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(c.image.data()), qint64(c.image.size()));
    f.close();
    if (!mount({"--rom", rom.toStdString()})) break;
    QMetaObject::invokeMethod(settings()->findChildren<QComboBox*>()[1], "activated", Q_ARG(int, 1));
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
    EXPECT_EQ(separators(&page), rules + 1);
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
}  // namespace

namespace {
// The window's passes and report, beside the other settings: passes that agree write the image and
// its report once; a flaky contact's passes differ, and nothing is written.
TEST_F(JobRequestTest, PassesAndTheReportFromTheSettingsBox) {
  if (!z64test::SimVolume::unavailable().empty()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  constexpr size_t kSize = 4 << 20;  // the settings' 32 Mbit
  const n64test::Bytes image = n64test::make_image(n64test::cic("6102"), kSize, 51);
  const QString rom = dir.filePath("cart.z64");
  QFile f(rom);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
  f.close();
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
    QMetaObject::invokeMethod(settings()->findChildren<QComboBox*>()[1], "activated", Q_ARG(int, 1));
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
      EXPECT_EQ(text[10], QString("ROM size: %1 bytes (from the settings box)").arg(kSize));
      EXPECT_EQ(text[17], "Passes: 2, all the same");
    }
    sim.stop();
  }
}
}  // namespace
