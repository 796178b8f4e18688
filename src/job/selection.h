// The settings' selection tables: each pairs a combo box item with the value the program uses.
#pragma once
#include <cstddef>
#include <cstdint>

struct sel_entry {
  int32_t index;  // position of the item in its combo box (the row number)
  int32_t value;  // what selecting the row stores: a size in bytes or a type code
  char name[16];  // the item's text, shown untranslated
};

extern const sel_entry sel_sys_type[1];
extern const sel_entry sel_ram_type[3];   // save type codes: 0 SRAM, 1 EEP, 2 FLASH RAM
extern const sel_entry sel_rom_size[9];   // ROM sizes in bytes, 2 to 512 Mbit
extern const sel_entry sel_ram_size[7];   // save sizes in bytes, 2 to 128 K

// The first row whose value equals value, or null when no row carries it.
const sel_entry* sel_find(const sel_entry* table, size_t rows, int32_t value);

template <size_t N>
const sel_entry* sel_find(const sel_entry (&table)[N], int32_t value) {
  return sel_find(table, N, value);
}

// What a fresh settings box holds: the first row of each table.
inline int32_t sel_default_rom_size() { return sel_rom_size[0].value; }
