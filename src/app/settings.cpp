/*
 * Builds the settings box and keeps the values the next job takes. Filling a combo, a selection by
 * program and a user's pick all write the same stored integers, and the getters for sizes and
 * types answer from those, not from the combos. Only a user's pick raises a by-hand flag, which
 * then stays up until clearHandChoices. The pass count and the report choice have no stored copy
 * and are read from their widgets.
 */
#include "settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <iterator>

Settings::Settings(QWidget* parent) : QGroupBox(parent) {
  setTitle(tr("Settings"));
  // The layouts start without a parent; nesting them and the final setLayout hand them to the box,
  // which deletes them with itself.
  m_label_column = new QVBoxLayout;
  m_combo_column = new QVBoxLayout;
  m_check_row = new QVBoxLayout;
  m_columns_row = new QHBoxLayout;
  m_main_layout = new QVBoxLayout;

  // Labels 2 and 3 get their N64 texts from set_setSystem before the box is shown.
  m_label1 = new QLabel(tr("SYS TYPE:"), this);
  m_label2 = new QLabel(tr("MMC TYPE:"), this);
  m_label3 = new QLabel(tr("ROM SIZE:"), this);
  m_label4 = new QLabel(tr("RAM SIZE:"), this);

  m_sys_combo = new QComboBox(this);
  m_rom_combo = new QComboBox(this);
  m_ram_type_combo = new QComboBox(this);
  m_ram_size_combo = new QComboBox(this);
  m_check_box = new QCheckBox(tr("Verify the data after writing"), this);
  // How a dump reads: the passes that must agree, and a report beside the image.
  m_passes_box = new QSpinBox(this);
  m_passes_box->setPrefix(tr("Dump passes: "));
  m_passes_box->setRange(1, kMaxDumpPasses);
  m_passes_box->setToolTip(tr("Read the cartridge this many times; the dump fails, writing nothing, if any read differs"));
  m_report_box = new QCheckBox(tr("Dump report"), this);
  m_report_box->setToolTip(tr("Write a plain-text report of the dump beside the image (name.n64.txt)"));
  m_dump_row = new QHBoxLayout;

  // Only the table's first system is offered. No slot is connected to this combo, so m_sys_type
  // changes through setSysType alone.
  m_sys_combo->insertItem(0, QString::fromLatin1(sel_sys_type[0].name));
  m_sys_combo->setCurrentIndex(0);
  // Writes to the labels and fills the three value combos, so it has to come after their creation.
  set_setSystem(0);

  for (QLabel* label : {m_label1, m_label2, m_label3, m_label4}) m_label_column->addWidget(label);
  for (QComboBox* combo : {m_sys_combo, m_rom_combo, m_ram_type_combo, m_ram_size_combo})
    m_combo_column->addWidget(combo);
  m_columns_row->addLayout(m_label_column);
  m_columns_row->addLayout(m_combo_column);
  // One row below the combos, so the box grows no taller.
  m_dump_row->addWidget(m_check_box);
  m_dump_row->addWidget(m_passes_box);
  m_dump_row->addWidget(m_report_box);
  m_dump_row->addStretch(1);
  m_check_row->addLayout(m_dump_row);
  m_main_layout->addLayout(m_columns_row);
  m_main_layout->addLayout(m_check_row);
  // Tighter than the style's: the box sets the height of the page's top row.
  for (QBoxLayout* layout : {m_label_column, m_combo_column, m_main_layout, m_check_row}) layout->setSpacing(1);
  m_main_layout->setContentsMargins(6, 0, 6, 2);
  setLayout(m_main_layout);

  // String-based connections are checked at run time only: after renaming a slot or changing its
  // argument the code still compiles, but the control stays unconnected.
  connect(m_rom_combo, SIGNAL(activated(int)), this, SLOT(setItem1(int)));
  connect(m_ram_type_combo, SIGNAL(activated(int)), this, SLOT(setItem2(int)));
  connect(m_ram_size_combo, SIGNAL(activated(int)), this, SLOT(setItem3(int)));
  connect(m_check_box, SIGNAL(stateChanged(int)), this, SLOT(setCheck(int)));
}

// Row i must carry index i, because pick later uses the combo position directly as a table row.
// The table must not be empty: row 0 becomes current and its value is stored at once, so combo and
// stored value agree from the start.
void Settings::fill(QComboBox* combo, const sel_entry* table, size_t rows, int& stored) {
  // A refill without this would leave the earlier rows in the list as well.
  combo->clear();
  for (size_t i = 0; i < rows; ++i) combo->insertItem(table[i].index, QString::fromLatin1(table[i].name));
  combo->setCurrentIndex(0);
  stored = table[0].value;
}

void Settings::select(QComboBox* combo, const sel_entry* table, size_t rows, int& stored, int value) {
  // activated() fires only for the user's picks, so a program selection stores the value itself.
  if (const sel_entry* row = sel_find(table, rows, value)) {
    combo->setCurrentIndex(row->index);
    stored = row->value;
  }
}

// Resets as well as relabels: each call returns all three values to the first row of their tables,
// while the by-hand flags keep their state.
void Settings::set_setSystem(int) {
  m_label2->setText(tr("ROM SIZE:"));
  m_label3->setText(tr("RAM TYPE:"));
  m_label4->setText(tr("RAM SIZE:"));
  fill(m_rom_combo, sel_rom_size, std::size(sel_rom_size), m_rom_size);
  fill(m_ram_type_combo, sel_ram_type, std::size(sel_ram_type), m_ram_type);
  fill(m_ram_size_combo, sel_ram_size, std::size(sel_ram_size), m_ram_size);
}

void Settings::setSysType(int type) {
  m_sys_type = type;
  set_setSystem(type);
}

// Also moves the system combo, which setSysType leaves alone. Both reset ROM size, save type and
// save size, so particular values have to be selected after this call, not before.
void Settings::_setSysType(int type) {
  setSysType(type);
  m_sys_combo->setCurrentIndex(type);
}

void Settings::_setItem1(int value) {
  select(m_rom_combo, sel_rom_size, std::size(sel_rom_size), m_rom_size, value);
}
void Settings::_setItem2(int value) {
  select(m_ram_type_combo, sel_ram_type, std::size(sel_ram_type), m_ram_type, value);
}
void Settings::_setItem3(int value) {
  select(m_ram_size_combo, sel_ram_size, std::size(sel_ram_size), m_ram_size, value);
}

// Returns whether a value was stored. The slots OR the result into their flag, so a rejected index
// such as -1 changes neither the value nor a flag that an earlier pick raised.
bool Settings::pick(const sel_entry* table, size_t rows, int& stored, int index) {
  // The slots are public: an index outside the table is ignored rather than read past it.
  if (index < 0 || size_t(index) >= rows) return false;
  // Picking the row already shown gets here too, since activated() is sent even without a change;
  // confirming a value therefore counts as choosing it by hand.
  stored = table[index].value;
  return true;
}

// The three slots receive the user's picks (activated() of their combo boxes).
void Settings::setItem1(int index) { m_rom_by_hand |= pick(sel_rom_size, std::size(sel_rom_size), m_rom_size, index); }
void Settings::setItem2(int index) {
  m_ram_type_by_hand |= pick(sel_ram_type, std::size(sel_ram_type), m_ram_type, index);
}
void Settings::setItem3(int index) {
  m_ram_size_by_hand |= pick(sel_ram_size, std::size(sel_ram_size), m_ram_size, index);
}

// Drops the flags only; the stored values and the combos stay as they are.
void Settings::clearHandChoices() { m_rom_by_hand = m_ram_type_by_hand = m_ram_size_by_hand = false; }
// The argument is a Qt::CheckState, not a position: 2 (Checked) turns verification on, 0 and the
// partial state 1 turn it off.
void Settings::setCheck(int index) { m_check = index == Qt::Checked; }

int Settings::getSysType() { return m_sys_type; }
int Settings::getRomSize() { return m_rom_size; }
int Settings::getEEPType() { return m_ram_type; }
int Settings::getRamSize() { return m_ram_size; }
bool Settings::getCheckType() { return m_check; }
int Settings::getPasses() const { return m_passes_box->value(); }
bool Settings::getReport() const { return m_report_box->isChecked(); }
