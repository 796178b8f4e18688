// The N64 page's information request and the requests refused before any file is asked for.
// This binary has no mapper/n64.nut beside it.
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QTest>

#include "app_test_util.h"
#include "fake_device.h"
#include "main_tab.h"
#include "settings.h"
#include "sim_fixture.h"

namespace {
// Each test gets its own shown page whose two file questions are replaced by a counter, so no
// dialog can block the run and a test can prove that nothing was asked.
class N64PageTest : public AppTest {
 protected:
  void SetUp() override {
    page.show();
    // The comma operator bumps the counter and then returns an empty QString as the answer. Both
    // questions share one counter, so it tells that something was asked but not which of the two.
    page.setFileQuestions(
        [this](QWidget*, const QString&, const QString&, const QString&) { return ++asked, QString(); },
        [this](QWidget*, const QString&, const QString&, const QString&) { return ++asked, QString(); });
  }
  Settings* settings() const { return page.findChild<Settings*>(); }
  // Gives the selections as one ordered list: system, ROM size, save type, save size. Tests
  // compare the whole list, so another combo box under Settings would change every expected value.
  QStringList combo_texts() const {
    QStringList texts;
    for (QComboBox* c : settings()->findChildren<QComboBox*>()) texts << c->currentText();
    return texts;
  }
  // Skips whatever the page logged while it was being built, so that index 0 is the first line
  // caused by the test.
  QStringList new_lines() const { return log_lines(&page).mid(greeting); }
  void click(const char* text) { QTest::mouseClick(button(&page, text), Qt::LeftButton); }

  // Must stay declared above greeting, whose initialiser reads this page's log; members are
  // initialised in declaration order.
  MainTab page;
  int asked = 0;
  const int greeting = log_lines(&page).size();
};

TEST_F(N64PageTest, InfoWithoutDeviceSaysSoWithoutSeparator) {
  TempRoot empty;
  click("Info");
  const QStringList lines = new_lines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "Can not found dump device.");
  EXPECT_TRUE(lines[1].startsWith("Looked for the dumper's volume under "));
  EXPECT_TRUE(lines[2].contains("set Z64_MOUNT_ROOT to the directory that holds its volume"));
  // The separator closes a successful request only; this refusal ends after its three lines.
  EXPECT_EQ(separators(&page), 0);
  EXPECT_TRUE(button(&page, "Info")->isEnabled());
}

// Sizes are held in bytes while the ROM combo shows megabits: 16777216 * 8 / 1048576 gives "128
// Mbit". The last three fields are the getter values that belong to the texts in combos.
TEST_F(N64PageTest, InfoMovesTheSettingsToWhatWasRecognised) {
  struct Case {
    const char* name;
    uint32_t crc1, crc2;
    QStringList combos;  // system, ROM size, save type, save size afterwards
    int rom, ram_type, ram;
  } cases[] = {
      {"SRAM 256 Kbit", 0x58FD3F25, 0xD92EAA8D, {"N64", "128 Mbit", "SRAM", "32 K"}, 16777216, 0, 32768},
      // No 512-byte row in the save sizes: that selection stays where the user left it.
      {"EEPROM 4 Kbit", 0x0414CA61, 0x2E57B8AA, {"N64", "96 Mbit", "EEP", "128 K"}, 12582912, 1, 131072},
      {"EEPROM 16 Kbit", 0xC9176D39, 0xEA4779D1, {"N64", "256 Mbit", "EEP", "2 K"}, 33554432, 1, 2048},
      {"FlashRAM", 0xBD8E206D, 0x98C35E1C, {"N64", "128 Mbit", "FLASH RAM", "128 K"}, 16777216, 2, 131072},
      // No save memory: both save selections stay.
      {"no save", 0x85C18B16, 0xDF9622AF, {"N64", "128 Mbit", "FLASH RAM", "128 K"}, 16777216, 2, 131072},
      // Not recognised: nothing moves.
      {"unknown", 0x01020304, 0x05060708, {"N64", "512 Mbit", "FLASH RAM", "128 K"}, 67108864, 2, 131072},
  };
  for (const Case& c : cases) {
    // A new page for each row keeps one row's selections from leaking into the next, and lets the
    // separator count be exactly 1 each time.
    MainTab fresh;
    Settings* s = fresh.findChild<Settings*>();
    // The start is 512 Mbit, FLASH RAM and 128 K. Every recognised row expects another ROM size,
    // so a request that moved nothing would fail there. In the FlashRAM row the save selections
    // already match, and only the ROM size shows the move.
    s->_setItem1(67108864);
    s->_setItem2(2);
    s->_setItem3(131072);
    FakeDevice device(n64_header(c.crc1, c.crc2));
    fresh.push_info();
    QStringList texts;
    for (QComboBox* combo : s->findChildren<QComboBox*>()) texts << combo->currentText();
    EXPECT_EQ(texts, c.combos) << c.name;
    EXPECT_EQ(s->getRomSize(), c.rom) << c.name;
    EXPECT_EQ(s->getEEPType(), c.ram_type) << c.name;
    EXPECT_EQ(s->getRamSize(), c.ram) << c.name;
    EXPECT_EQ(separators(&fresh), 1) << c.name;
  }
}

TEST_F(N64PageTest, InfoLogsDeviceThenCartridgeLinesThenSeparator) {
  FakeDevice device(n64_header(0xBD8E206D, 0x98C35E1C, true));
  click("Info");
  const QStringList lines = new_lines();
  // Six is the three device lines plus the title, alternative name and RAM type checked below. The
  // assertion also stops the test before a short log is examined.
  ASSERT_GE(lines.size(), 6);
  EXPECT_EQ(lines.mid(0, 3),
            QStringList({"--Device information--", "Driver label: Z64", "Device firmware: Z64 FIRMWARE 3.1"}));
  EXPECT_TRUE(lines.contains("Title: Doubutsu no Mori (Jpn)"));
  EXPECT_TRUE(lines.contains(QString::fromUtf8("Alt Name: どうぶつの森")));
  EXPECT_TRUE(lines.contains("RAM Type: FRAM"));
  EXPECT_EQ(separators(&page), 1);
  EXPECT_EQ(combo_texts(), QStringList({"N64", "128 Mbit", "FLASH RAM", "128 K"}));
}

TEST_F(N64PageTest, MissingScriptIsReportedBeforeTheSaveTypeRefusal) {
  const QString script = QCoreApplication::applicationDirPath() + "/mapper/n64.nut";
  // An assertion, not an expectation: with a script present the clicks would no longer meet the
  // refusal this test is about.
  ASSERT_FALSE(QFile::exists(script)) << "this binary must have no dump script beside it";
  // Type 1 is the EEP selection. It is set so that the save type has grounds for refusal too, and
  // the missing script must still be the one reported.
  settings()->_setItem2(1);
  for (const char* text : {"Dump", "Read RAM", "Write RAM"}) {
    // Taken anew before each click, so every button is judged on its own lines alone.
    const int before = log_lines(&page).size();
    click(text);
    const QStringList lines = log_lines(&page).mid(before);
    EXPECT_EQ(lines.mid(0, 2), QStringList({"Not exists script file :", script})) << text;
    EXPECT_EQ(lines.mid(2).join(""), "") << text;  // only the separator follows
  }
  // One separator for each of the three clicks.
  EXPECT_EQ(separators(&page), 3);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(button(&page, "Dump")->isEnabled());
  EXPECT_FALSE(button(&page, "Cancel")->isEnabled());
}
}  // namespace

namespace {
// The information request against the simulated dumper with its demo cartridge.
class N64PageSimTest : public AppTest {
 protected:
  // The page and greeting already exist when this runs, so the simulator starts after the page was
  // built and the page has to find it at request time.
  void SetUp() override {
    Z64_REQUIRE_SIM();
    ASSERT_TRUE(sim.start({"--demo"})) << sim.error();
  }
  // Declared before the page, so it is destroyed after it.
  z64test::SimVolume sim;
  MainTab page;
  const int greeting = log_lines(&page).size();
};

TEST_F(N64PageSimTest, InfoOnTheDemoCartridge) {
  page.push_info();
  const QStringList lines = log_lines(&page).mid(greeting);
  EXPECT_EQ(lines.mid(0, 3), QStringList({"--Device information--", "Driver label: Z64", "Device firmware: Z64SIM 3.03"}));
  EXPECT_TRUE(lines.contains("--N64 Cartridge information--"));
  EXPECT_TRUE(lines.contains(QString::fromUtf8("Title: 1080° Snowboarding (Euro)")));
  EXPECT_TRUE(lines.contains("ROM Size: 16384KB"));
  EXPECT_TRUE(lines.contains("RAM Type: SRAM"));
  EXPECT_TRUE(lines.contains("RAM Size: 32768B"));
  EXPECT_EQ(separators(&page), 1);
  auto* s = page.findChild<Settings*>();
  QStringList texts;
  for (QComboBox* combo : s->findChildren<QComboBox*>()) texts << combo->currentText();
  EXPECT_EQ(texts, QStringList({"N64", "128 Mbit", "SRAM", "32 K"}));
  // The log's 16384KB, the combo's 128 Mbit and these 16777216 bytes are the same size in three
  // units.
  EXPECT_EQ(s->getRomSize(), 16777216);
  EXPECT_EQ(s->getRamSize(), 32768);
}

TEST_F(N64PageSimTest, InfoFindsTheDeviceAmongHundredsOfEntries) {
  std::vector<std::string> made;
  // Creates empty directories named 1000 to 1299 beside the simulator's own entries.
  for (int i = 0; i < 300; ++i) {
    made.push_back(sim.root() + "/" + std::to_string(1000 + i));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(made.back())));
  }
  page.push_info();
  // Cleans up before the expectations. rmdir removes empty directories only, so the simulator's
  // content cannot be lost here.
  for (const std::string& dir : made) QDir().rmdir(QString::fromStdString(dir));
  EXPECT_TRUE(log_lines(&page).mid(greeting).contains("Driver label: Z64"));
  // The label alone would show only that the device was found; the ROM size shows that the
  // cartridge was recognised as well.
  EXPECT_EQ(page.findChild<Settings*>()->getRomSize(), 16777216);
}
}  // namespace

namespace {
using InfoTrafficTest = AppTest;

// The whole trace is compared as one list, so an extra, missing or reordered access fails, not
// just a wrong one.
TEST_F(InfoTrafficTest, OnlyItsCommandsAndOneHeaderRead) {
  Z64_REQUIRE_SIM();
  QTemporaryDir dir;
  const QString trace = dir.filePath("trace.txt");
  z64test::SimVolume sim;
  ASSERT_TRUE(sim.start({"--demo", "--trace", trace.toStdString()})) << sim.error();
  MainTab page;
  page.push_info();
  // Stopped before the trace is opened, so that nothing is still being written while it is read.
  sim.stop();
  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  // A final newline leaves an empty string at the end of the split, which would spoil the exact
  // comparison.
  lines.removeAll(QString());
  // Guards removeFirst, which needs a list that is not empty.
  ASSERT_FALSE(lines.isEmpty());
  lines.removeFirst();  // the fixture's own look for the volume
  // Discovery reads the identity block; then the init command, the warm-up read (through the
  // 1024-byte scratch), the set-address command and the one header read.
  EXPECT_EQ(lines, QStringList({"read file=V-DRIVER.DMP offset=32768 length=1024",
                                "cmd group=0x10 op=0x01 address=0x00000000 length=0 crc=ok",
                                "read file=DUMP.ROM offset=0 length=1024",
                                "cmd group=0x10 op=0x02 address=0x10000000 length=0 crc=ok",
                                "read file=DUMP.ROM offset=0 length=8192"}));
}
}  // namespace
