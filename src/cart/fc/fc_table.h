// Famicom cartridges with special boards, keyed by the CRC-32 of an 8192-byte block of their data.
#pragma once
#include <cstddef>
#include <cstdint>

// One cartridge; a table row and the description handed to callers alike.
// Texts are NUL-terminated UTF-8 in constant data, never null.
struct nes_pcb {
  const char* title;
  const char* year;       // or "19??"
  const char* publisher;  // ">" where none is known
  const char* alt_name;   // or empty
  const char* board;
  uint64_t board_flag;  // not read by any operation
  uint64_t prg_crc;     // not read by any operation
  uint64_t prg_size;
  uint64_t chr_crc;  // 0 without character ROM; not read by any operation
  uint64_t chr_size;
  uint64_t id_crc;  // CRC-32 of the identification block: the key
  uint64_t mapper;  // iNES mapper number
};

extern const nes_pcb nes_cart_table[];
extern const size_t nes_cart_table_rows;

constexpr unsigned kNesBlockSize = 8192;

// Copies the row of the block's CRC-32 into pcb and returns its mapper; -1 (pcb untouched) without one.
int nes_cartridge_info(unsigned char* block, nes_pcb* pcb);
