/*
 * Fixed tables of labelled values, with a linear search by value that yields null when nothing
 * matches.
 */
#include "selection.h"

const sel_entry sel_sys_type[1] = {
    {0, 0, "N64"},
};

const sel_entry sel_ram_type[3] = {
    {0, 0, "SRAM"},
    {1, 1, "EEP"},
    {2, 2, "FLASH RAM"},
};

// Values are bytes but labels are megabits: 0x400000 bytes times 8 is 32 Mbit. The first row is
// also the default size.
const sel_entry sel_rom_size[9] = {
    {0, 0x40000, "2 Mbit"},    {1, 0x400000, "32 Mbit"},   {2, 0x800000, "64 Mbit"},
    {3, 0xC00000, "96 Mbit"},  {4, 0x1000000, "128 Mbit"}, {5, 0x1400000, "160 Mbit"},
    {6, 0x2000000, "256 Mbit"}, {7, 0x2800000, "320 Mbit"}, {8, 0x4000000, "512 Mbit"},
};

const sel_entry sel_ram_size[7] = {
    {0, 0x800, "2 K"},    {1, 0x1000, "4 K"},   {2, 0x2000, "8 K"},   {3, 0x4000, "16 K"},
    {4, 0x8000, "32 K"},  {5, 0x10000, "64 K"}, {6, 0x20000, "128 K"},
};

const sel_entry* sel_find(const sel_entry* table, size_t rows, int32_t value) {
  for (size_t i = 0; i < rows; ++i)
    if (table[i].value == value) return &table[i];
  return nullptr;
}
