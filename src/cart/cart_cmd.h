// Command batches of the cartridge systems: zeroed sectors with a group and an operation code,
// arguments filled per sector, all sent with one send_cmd.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sector.h"
#include "usb.h"

namespace cart_cmd {

// Writes the low width bytes (2, 3 or 4) of v little-endian.
void put_le(uint8_t* p, unsigned width, uint32_t v);

// Builds count sectors with group and op in bytes 1 and 2, lets fill(sector, i) write the rest of
// sector i and sends them in one batch. Returns send_cmd's count; 0 sectors send nothing and give 0.
template <class Fill>
unsigned send_sectors(uint8_t group, uint8_t op, unsigned count, Fill fill) {
  if (count == 0) return 0;
  std::vector<uint8_t> batch(size_t(count) * sector::kSize, 0);
  for (unsigned i = 0; i < count; ++i) {
    uint8_t* s = batch.data() + size_t(i) * sector::kSize;
    s[sector::kGroup] = group;
    s[sector::kOp] = op;
    fill(s, i);
  }
  return send_cmd(batch.data(), unsigned(batch.size()));
}

// One sector with no arguments (init, erase).
unsigned send_plain(uint8_t group, uint8_t op);

// Where a block-write command puts its numbers and its data.
struct BlockLayout {
  uint8_t group;
  uint8_t op;
  unsigned addr_at;     // chunk address, little-endian
  unsigned addr_width;  // bytes of the address field
  uint32_t addr_mask;   // the part of the address the device takes
  unsigned len_at;      // chunk length, little-endian
  unsigned len_width;
  unsigned data_at;     // first data byte
  unsigned chunk;       // most data bytes per sector
};

// The flash payload cipher works on one 8-byte block at the head of every chunk.
constexpr unsigned kCipherBlock = 8;

// Enciphers the 8-byte block at data with the device key. A chunk of n < 8 bytes is padded with
// 0xFF to a whole block first, so data must have room for 8 bytes (it lies inside a sector).
void encipher_head(uint8_t* data, unsigned n);

// What happens to the first 8 bytes of every chunk once it sits in its sector.
enum class ChunkHead {
  plain,
  enciphered,       // enciphered in the sector only; the caller's buffer stays as it was
  enciphered_kept,  // enciphered in the sector and the enciphered bytes copied back to the caller
};

// Cuts length bytes into chunks, one sector each at address + offset of the chunk, all sent in one
// batch. Returns send_cmd's count (0 also for a length of 0 or less).
unsigned send_blocks(const BlockLayout& layout, int address, unsigned char* source, int length,
                     ChunkHead head = ChunkHead::plain);

}  // namespace cart_cmd
