/*
 * Turns the first bytes of a cartridge into a record and the texts shown for it.
 * n64_cartridge_info puts a byte-swapped header in order, looks up its two checksum words in the
 * cartridge table and fills the caller's n64_pcb on a hit. The cartridge lines and the settings
 * are derived from that record alone. The open-bus test stands apart and works on raw bytes and
 * their address. No state is kept between calls.
 */
#include "n64_header.h"

#include <cstring>
#include <iterator>
#include <utility>

#include "byte_order.h"
#include "text_utf8.h"

namespace {

constexpr int kCrc1Offset = 0x10;
constexpr int kCrc2Offset = 0x14;

const char* const kSaveTypeNames[] = {"SRAM", "EEP", "FRAM"};  // by ram_type

// A header that starts 0x37 0x80 was read with the bytes of every 16-bit pair exchanged.
void unswap_header(unsigned char* header) {
  // A header in order starts 0x80 0x37 and is left alone, so a second call on the same buffer
  // changes nothing.
  if (header[0] != 0x37 || header[1] != 0x80) return;
  for (int i = 0; i < kN64HeaderSwapped; i += 2) std::swap(header[i], header[i + 1]);
}

// The table's texts are GBK whatever the user's locale is.
std::string from_gbk(const char* text) { return text_to_utf8("GBK", text, std::strlen(text)); }

}  // namespace

const n64_cart_entry* n64_find_entry(const n64_cart_entry* table, std::size_t rows,
                                     uint32_t crc1, uint32_t crc2) {
  // Scans from the top because the row order decides between rows that share a key.
  for (std::size_t i = 0; i < rows; ++i)
    if (table[i].crc1 == crc1 && table[i].crc2 == crc2) return &table[i];
  return nullptr;
}

void n64_pcb_from_entry(const n64_cart_entry& entry, n64_pcb& pcb) {
  pcb.rom_size = int32_t(entry.rom_size);
  pcb.title = from_gbk(entry.title);
  pcb.year = from_gbk(entry.year);
  pcb.publisher = from_gbk(entry.publisher);
  pcb.alt_name = from_gbk(entry.alt_name);
  pcb.serial = from_gbk(entry.serial);
  pcb.ram_type = entry.ram_type;
  pcb.ram_size = entry.ram_size;
}

int n64_cartridge_info(unsigned char* header, n64_pcb& pcb) {
  unswap_header(header);
  const n64_cart_entry* row = n64_find_entry(n64_cart_db, n64_cart_db_rows,
                                             bytes::get_be32(header + kCrc1Offset),
                                             bytes::get_be32(header + kCrc2Offset));
  if (!row) return 0;
  n64_pcb_from_entry(*row, pcb);
  // The size doubles as the found flag: rom_size is never 0 in the table, so 0 can only mean that
  // no row matched.
  return int(row->rom_size);
}

std::vector<UserText> n64_cartridge_lines(const n64_pcb& pcb) {
  std::vector<UserText> lines;
  lines.push_back(Z64_TR("MainTab", "--N64 Cartridge information--"));
  lines.push_back(Z64_TR("MainTab", "Title: ") + pcb.title);
  const std::pair<UserText, const std::string*> optional[] = {
      {Z64_TR("MainTab", "Year: "), &pcb.year},
      {Z64_TR("MainTab", "Publisher: "), &pcb.publisher},
      {Z64_TR("MainTab", "Alt Name: "), &pcb.alt_name},
      {Z64_TR("MainTab", "Serial: "), &pcb.serial},
  };
  // Empty texts get no line, unlike the title, which is printed even when empty.
  for (const auto& [prefix, text] : optional)
    if (!text->empty()) lines.push_back(prefix + *text);
  // Whole KB: 8388608 bytes give "8192KB".
  lines.push_back(Z64_TR("MainTab", "ROM Size: ") + std::to_string(pcb.rom_size / 1024) + Z64_TR("MainTab", "KB"));
  if (pcb.ram_size != 0) {
    // A type outside the name table loses its line instead of indexing past the array; the size is
    // still printed.
    if (pcb.ram_type >= 0 && pcb.ram_type < int(std::size(kSaveTypeNames)))
      lines.push_back(Z64_TR("MainTab", "RAM Type: ") + kSaveTypeNames[pcb.ram_type]);
    lines.push_back(Z64_TR("MainTab", "RAM Size: ") + std::to_string(pcb.ram_size) + Z64_TR("MainTab", "B"));
  }
  return lines;
}

std::vector<UserText> n64_not_detected_lines() {
  return {
      Z64_TR("MainTab", "Can not auto detect cartridge information."),
      Z64_TR("MainTab", "Make sure:"),
      Z64_TR("MainTab", " 1.Insert a n64 cartridge."),
      Z64_TR("MainTab", " 2.Turn off anti-virus software."),
      Z64_TR("MainTab", " 3.Cartrodge damaged or dirty."),
      Z64_TR("MainTab", " 4.Unknow cartridge(Try to set by yourself)."),
      Z64_TR("MainTab", " 5.Click <info> again to retry."),
  };
}

n64_detected_settings n64_settings_for(const n64_pcb& pcb) {
  return {pcb.ram_size != 0, pcb.ram_type, pcb.ram_size, pcb.rom_size};
}

// From address 0x10000040 an empty slot reads 00 40 00 42. Only the low 16 bits count, so FF FE is
// followed by 00 00. Fewer than two bytes prove nothing and give false; an odd last byte is not
// compared.
bool n64_is_open_bus(const unsigned char* data, int length, uint32_t address) {
  if (length < 2) return false;
  for (int i = 0; i + 1 < length; i += 2) {
    uint32_t word = (address + uint32_t(i)) & 0xFFFF;
    if (data[i] != uint8_t(word >> 8) || data[i + 1] != uint8_t(word)) return false;
  }
  return true;
}
