/*
 * Fills a cartridge record from its 8192-byte block. The CRC-32 of the whole block is compared
 * with the table's keys, and the first equal row supplies the record; with no match, the internal
 * header does. Both paths set every field of sfc_pcb, so a reused record keeps nothing from an
 * earlier cartridge.
 */
#include "sfc_header.h"

#include <cstring>

#include "crc32.h"
#include "sfc_table.h"
#include "text_utf8.h"

namespace {
// The table's texts are UTF-8 already; the header's are whatever the cartridge holds.
std::string text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Only the low four bits decide: 0x31 gives 2, 0x20 gives 1.
int map_kind_of(unsigned char map_mode) {
  switch (map_mode & 0x0F) {
    case 1:
    case 5:
    case 10: return 2;
    default: return 1;
  }
}

// The code is a power of two in KiB: 8 gives 262144 bytes, 12 gives 4194304.
int rom_size_of(unsigned char code) { return code >= 8 && code <= 12 ? 1024 << code : 0; }

void fill_from_row(const sfc_cart_entry& row, sfc_pcb& pcb) {
  pcb.title = text(row.title, sizeof row.title);
  pcb.year = text(row.year, sizeof row.year);
  pcb.publisher = text(row.publisher, sizeof row.publisher);
  pcb.alt_name = text(row.alt_name, sizeof row.alt_name);
  pcb.rom_size = int(row.rom_size);
  pcb.sram_size = int(row.sram_size);
  pcb.map_kind = int(row.map_kind);
  pcb.image_id = row.image_id;
  pcb.id_crc = row.id_crc;
}

void fill_from_header(const unsigned char* block, sfc_pcb& pcb) {
  pcb.title = text_to_utf8("UTF-8", reinterpret_cast<const char*>(block + kSfcTitleOffset), kSfcBlockSize - kSfcTitleOffset);
  pcb.year = "unknow";
  pcb.publisher = "unknow";
  pcb.alt_name.clear();
  pcb.rom_size = rom_size_of(block[kSfcRomSizeOffset]);
  pcb.sram_size = 0;
  pcb.map_kind = map_kind_of(block[kSfcMapModeOffset]);
  pcb.image_id = 0;
  pcb.id_crc = 0;
}
}  // namespace

int sfc_cartridge_info(unsigned char* block, sfc_pcb& pcb) {
  unsigned long key = crc32_get(block, int(kSfcBlockSize));
  for (size_t i = 0; i < sfc_cart_table_rows; ++i) {
    if (sfc_cart_table[i].id_crc != key) continue;
    fill_from_row(sfc_cart_table[i], pcb);
    return 1;
  }
  fill_from_header(block, pcb);
  // A nonzero size is at least 262144, so a result of 1 can only mean a table row.
  return pcb.rom_size;
}
