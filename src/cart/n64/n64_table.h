// The N64 cartridge table: one row per known ROM image, keyed by the header's CRC1 and CRC2.
#pragma once

#include <cstddef>
#include <cstdint>

// Texts are NUL-terminated GBK bytes, never null (an absent text is "").
struct n64_cart_entry {
  uint64_t rom_size;   // bytes, never 0
  uint64_t crc1;       // header bytes 0x10..0x13, big-endian
  uint64_t crc2;       // header bytes 0x14..0x17, big-endian
  uint64_t image_id;   // tells apart images that share CRC1 and CRC2; not read
  uint64_t game_code;  // four characters, first in the most significant byte; not read
  const char* title;
  int32_t ram_type;    // 0 SRAM, 1 EEPROM, 2 FlashRAM; 0 without save memory
  int32_t ram_size;    // bytes; 0 = no save memory
  const char* chip_note;
  const char* year;
  const char* publisher;
  const char* alt_name;
  const char* serial;
};

// Rows in lookup order: where two rows share a key the earlier one is the answer.
extern const n64_cart_entry n64_cart_db[];
extern const std::size_t n64_cart_db_rows;
