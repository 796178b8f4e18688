// The settings box and its selection tables.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <iterator>

#include "app_test_util.h"
#include "selection.h"
#include "settings.h"

namespace {
// Finds the combo boxes by position among the children: 0 is the system, 1 the ROM size, 2 the
// save type, 3 the save size. Changing the order in which the box creates them breaks these
// accessors.
class SettingsTest : public AppTest {
 public:
  Settings box{nullptr};
  QList<QComboBox*> combos() const { return box.findChildren<QComboBox*>(); }
  QComboBox* rom() const { return combos()[1]; }
  QComboBox* ram_type() const { return combos()[2]; }
  QComboBox* ram_size() const { return combos()[3]; }
};

TEST(Selection, TablesKeepIndexEqualToRowAndFindByValue) {
  // The tables differ in length, so each is passed as a pointer with its row count.
  struct Table {
    const sel_entry* rows;
    size_t count;
  } tables[] = {{sel_sys_type, std::size(sel_sys_type)},
                {sel_ram_type, std::size(sel_ram_type)},
                {sel_rom_size, std::size(sel_rom_size)},
                {sel_ram_size, std::size(sel_ram_size)}};
  for (const Table& t : tables)
    for (size_t i = 0; i < t.count; ++i) {
      EXPECT_EQ(t.rows[i].index, int(i));
      // Compares addresses, not contents. Two rows with the same value could not both be found
      // this way, so this also proves that the values in a table are unique.
      EXPECT_EQ(sel_find(t.rows, t.count, t.rows[i].value), &t.rows[i]);
    }
  // 512 bytes is a real save size, that of a 4 Kbit EEPROM, but has no row; callers must expect a
  // null pointer.
  EXPECT_EQ(sel_find(sel_ram_size, 512), nullptr);
  EXPECT_EQ(sel_find(sel_rom_size, 9448848), nullptr);
  EXPECT_EQ(sel_default_rom_size(), 262144);
}

TEST_F(SettingsTest, StartsOnTheFirstRowOfEveryTable) {
  EXPECT_EQ(box.title(), "Settings");
  QStringList labels;
  for (QLabel* l : box.findChildren<QLabel*>()) labels << l->text();
  EXPECT_EQ(labels, QStringList({"SYS TYPE:", "ROM SIZE:", "RAM TYPE:", "RAM SIZE:"}));
  // The indexed accesses that follow need all four boxes, so a wrong number ends the test here.
  ASSERT_EQ(combos().size(), 4);
  EXPECT_EQ(combos()[0]->currentText(), "N64");
  EXPECT_EQ(rom()->currentText(), "2 Mbit");
  // Nine rows make 0 to 8 the valid indices; the seven save sizes below allow 0 to 6.
  EXPECT_EQ(rom()->count(), 9);
  EXPECT_EQ(ram_type()->currentText(), "SRAM");
  EXPECT_EQ(ram_size()->currentText(), "2 K");
  EXPECT_EQ(ram_size()->count(), 7);
  EXPECT_FALSE(box.findChild<QCheckBox*>()->isChecked());
  EXPECT_EQ(box.getRomSize(), 262144);
  EXPECT_EQ(box.getEEPType(), 0);
  EXPECT_EQ(box.getRamSize(), 2048);
  EXPECT_FALSE(box.getCheckType());
  EXPECT_EQ(box.getSysType(), 0);
}

TEST_F(SettingsTest, SelectByValueMovesComboAndValueOrNothing) {
  // The rows run in order on one box, so a value without a row must leave what the row before
  // selected: 512 keeps "32 K", and 2097152 (16 Mbit) keeps "96 Mbit".
  struct Case {
    void (Settings::*select)(int);
    int value;
    QComboBox* (SettingsTest::*combo)() const;
    int (Settings::*get)();
    QString text;  // expected item afterwards
    int stored;
  } cases[] = {
      {&Settings::_setItem3, 32768, &SettingsTest::ram_size, &Settings::getRamSize, "32 K", 32768},
      {&Settings::_setItem3, 512, &SettingsTest::ram_size, &Settings::getRamSize, "32 K", 32768},
      {&Settings::_setItem2, 1, &SettingsTest::ram_type, &Settings::getEEPType, "EEP", 1},
      {&Settings::_setItem2, 3, &SettingsTest::ram_type, &Settings::getEEPType, "EEP", 1},
      {&Settings::_setItem1, 12582912, &SettingsTest::rom, &Settings::getRomSize, "96 Mbit", 12582912},
      {&Settings::_setItem1, 2097152, &SettingsTest::rom, &Settings::getRomSize, "96 Mbit", 12582912},
      {&Settings::_setItem1, 67108864, &SettingsTest::rom, &Settings::getRomSize, "512 Mbit", 67108864},
  };
  for (const Case& c : cases) {
    (box.*c.select)(c.value);
    // The shown text and the stored value are checked together, as a selection that moved only one
    // of them would make a job use a size that the user does not see.
    EXPECT_EQ((this->*c.combo)()->currentText(), c.text) << c.value;
    EXPECT_EQ((box.*c.get)(), c.stored) << c.value;
  }
}

TEST_F(SettingsTest, UserPicksStoreTheRowValue) {
  // A user's pick reaches the box as activated(int), which the program's own selections never emit.
  QMetaObject::invokeMethod(ram_type(), "activated", Q_ARG(int, 2));
  EXPECT_EQ(box.getEEPType(), 2);
  QMetaObject::invokeMethod(ram_type(), "activated", Q_ARG(int, 0));
  EXPECT_EQ(box.getEEPType(), 0);
  // Index 8 is the last ROM size, 512 Mbit: 512 * 1048576 / 8 = 67108864 bytes.
  QMetaObject::invokeMethod(rom(), "activated", Q_ARG(int, 8));
  EXPECT_EQ(box.getRomSize(), 67108864);
  QMetaObject::invokeMethod(ram_size(), "activated", Q_ARG(int, 6));
  EXPECT_EQ(box.getRamSize(), 131072);

  auto* check = box.findChild<QCheckBox*>();
  // Unlike the combo boxes, a check box signals its change from setChecked itself, so no user
  // action has to be imitated.
  check->setChecked(true);
  EXPECT_TRUE(box.getCheckType());
  check->setChecked(false);
  EXPECT_FALSE(box.getCheckType());
}

TEST_F(SettingsTest, IndexSlotsIgnoreIndicesOutsideTheirTable) {
  // 9 and 7 are the first indices past the end of their tables, and -1 is what a combo box reports
  // when nothing is selected.
  box.setItem1(9);
  box.setItem2(-1);
  box.setItem3(7);
  EXPECT_EQ(box.getRomSize(), 262144);
  EXPECT_EQ(box.getEEPType(), 0);
  EXPECT_EQ(box.getRamSize(), 2048);
}

TEST_F(SettingsTest, SystemRebuildReturnsToFirstRows) {
  // Leaves the first rows beforehand, since the return to them would otherwise not show.
  box._setItem1(16777216);
  box._setItem3(131072);
  // System 0 is already selected; the lists are rebuilt and the sizes reset all the same.
  box._setSysType(0);
  EXPECT_EQ(rom()->currentText(), "2 Mbit");
  EXPECT_EQ(box.getRomSize(), 262144);
  EXPECT_EQ(box.getRamSize(), 2048);
  EXPECT_EQ(rom()->count(), 9);  // rebuilt, not appended to
}
}  // namespace
