// The Game Boy Advance cartridge table: texts in fixed-width fields, found by game code.
#pragma once

#include <cstddef>

// Every field is a NUL-terminated UTF-8 text.
struct gba_cart_entry {
  char title[140];         // title with region, e.g. "Advance Wars (Euro)"
  char year[10];           // four characters, also "200?"
  char publisher[30];
  char serials[40];        // serials separated by ", "; the game code is their middle part
  char rom_size_text[10];  // ROM size in bytes, decimal
  char save_text[20];      // save keyword ("gba_sram", "gba_eeprom_4k", ...) or empty
};

extern const gba_cart_entry gba_cart_table[];
extern const std::size_t gba_cart_table_rows;
