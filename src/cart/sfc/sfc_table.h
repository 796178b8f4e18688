// The Super Famicom cartridge table, keyed by the CRC-32 of the 8192-byte identification block.
#pragma once
#include <cstddef>
#include <cstdint>

// One row: NUL-terminated UTF-8 texts in fixed-width fields, then the numbers.
struct sfc_cart_entry {
  char title[90];
  char year[10];
  char publisher[50];
  char alt_name[182];
  uint32_t rom_size;
  uint32_t sram_size;
  uint32_t map_kind;  // 1 LoROM, 2 HiROM, 3 extended HiROM
  uint64_t image_id;  // not used for the lookup
  uint64_t id_crc;    // CRC-32 of the identification block: the key
};

extern const sfc_cart_entry sfc_cart_table[];
extern const size_t sfc_cart_table_rows;
