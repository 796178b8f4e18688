// The manual cartridge settings: what the next job takes as ROM size, save type and save size.
#pragma once
#include <QGroupBox>
#include <cstddef>

#include "selection.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;

class Settings : public QGroupBox {
  Q_OBJECT

 public:
  explicit Settings(QWidget* parent);

  // Rebuilds the three value combos for the current system; the argument is not used.
  void set_setSystem(int);
  void _setSysType(int type);
  // Select by value: the row carrying value becomes current and its value is stored;
  // a value no row carries changes nothing.
  void _setItem1(int value);
  void _setItem2(int value);
  void _setItem3(int value);

  // Whether the user picked the ROM size, save type or save size since the last identification;
  // the selections made by program (_setItem1 to _setItem3) are not picks.
  bool romSizeByHand() const { return m_rom_by_hand; }
  bool ramTypeByHand() const { return m_ram_type_by_hand; }
  bool ramSizeByHand() const { return m_ram_size_by_hand; }
  // An identification: the selections are no longer the user's picks.
  void clearHandChoices();

 public slots:
  void setSysType(int type);
  void setItem1(int index);
  void setItem2(int index);
  void setItem3(int index);
  void setCheck(int index);
  int getSysType();
  int getRomSize();
  int getEEPType();
  int getRamSize();
  bool getCheckType();

 public:
  // A dump's passes (1 to kMaxDumpPasses) and whether it writes a report beside the image.
  int getPasses() const;
  bool getReport() const;
  static constexpr int kMaxDumpPasses = 16;

 private:
  static void fill(QComboBox* combo, const sel_entry* table, size_t rows, int& stored);
  static bool pick(const sel_entry* table, size_t rows, int& stored, int index);
  static void select(QComboBox* combo, const sel_entry* table, size_t rows, int& stored, int value);

  QComboBox* m_sys_combo;
  QComboBox* m_rom_combo;
  QComboBox* m_ram_type_combo;
  QComboBox* m_ram_size_combo;
  QCheckBox* m_check_box;
  QSpinBox* m_passes_box;
  QCheckBox* m_report_box;
  QHBoxLayout* m_dump_row;
  QLabel* m_label1;
  QLabel* m_label2;
  QLabel* m_label3;
  QLabel* m_label4;
  int m_sys_type = 0;
  int m_rom_size = 0;
  int m_ram_type = 0;
  int m_ram_size = 0;
  bool m_check = false;
  bool m_rom_by_hand = false;
  bool m_ram_type_by_hand = false;
  bool m_ram_size_by_hand = false;
  QVBoxLayout* m_label_column;
  QVBoxLayout* m_combo_column;
  QVBoxLayout* m_check_row;
  QHBoxLayout* m_columns_row;
  QVBoxLayout* m_main_layout;
};
