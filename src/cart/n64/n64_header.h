// N64 cartridge identification: header checksum words looked up in the cartridge table,
// and the lines and settings values the information request derives from the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "n64_table.h"
#include "user_text.h"

constexpr int kN64HeaderBlock = 8192;   // bytes the information request reads from the ROM start
constexpr int kN64HeaderSwapped = 256;  // bytes put back in order when the header is byte-swapped

struct n64_pcb {
  std::string title;  // UTF-8, as every text of the record
  std::string year;
  std::string publisher;
  std::string alt_name;
  std::string serial;
  int32_t rom_size = 0;
  int32_t ram_size = 0;
  int32_t ram_type = 0;
};

// The first row of `table` whose key is (crc1, crc2), or nullptr.
const n64_cart_entry* n64_find_entry(const n64_cart_entry* table, std::size_t rows,
                                     uint32_t crc1, uint32_t crc2);

// Fills `pcb` from a row; the texts are decoded from GBK.
void n64_pcb_from_entry(const n64_cart_entry& entry, n64_pcb& pcb);

// `header` holds at least kN64HeaderSwapped bytes from the ROM start; a byte-swapped header is
// put in order in place. Returns the matching row's ROM size, or 0 (pcb untouched) when no row has
// the header's key.
int n64_cartridge_info(unsigned char* header, n64_pcb& pcb);

// The lines printed for a recognised cartridge, before the separator.
std::vector<UserText> n64_cartridge_lines(const n64_pcb& pcb);

// The lines printed when the cartridge was not recognised, before the separator.
std::vector<UserText> n64_not_detected_lines();

// What a recognised cartridge selects in the settings, each by value: the save type and save size
// only when the cartridge has save memory, the ROM size always.
struct n64_detected_settings {
  bool has_save;
  int ram_type;
  int ram_size;
  int rom_size;
};
n64_detected_settings n64_settings_for(const n64_pcb& pcb);

// True when the bytes read from address on (an even address) are what an empty slot answers:
// every 16-bit word the low half of its own address.
bool n64_is_open_bus(const unsigned char* data, int length, uint32_t address);
