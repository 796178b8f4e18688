// Command batches, the one way the host builds what it writes into CMD.CMD: whole zeroed sectors,
// each with its group and operation code, arguments filled per sector, all sent with one send_cmd.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sector.h"
#include "usb.h"

namespace batch {

// Builds count sectors with group and op in bytes 1 and 2, lets fill(sector, i) write the rest of
// sector i and sends them in one batch (an empty one for no sectors). Returns send_cmd's count.
template <class Fill>
unsigned send_sectors(uint8_t group, uint8_t op, unsigned count, Fill fill) {
  std::vector<uint8_t> sectors(size_t(count) * sector::kSize, 0);
  for (unsigned i = 0; i < count; ++i) {
    uint8_t* s = sectors.data() + size_t(i) * sector::kSize;
    s[sector::kGroup] = group;
    s[sector::kOp] = op;
    fill(s, i);
  }
  return send_cmd(sectors.data(), unsigned(sectors.size()));
}

// One sector with length argument bytes from byte 3 on (none for a plain command such as init).
unsigned send_one(uint8_t group, uint8_t op, const uint8_t* args = nullptr, size_t length = 0);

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

// What happens to the first 8 bytes of every chunk once it sits in its sector.
enum class ChunkHead {
  plain,
  enciphered,       // enciphered in the sector only; the caller's buffer stays as it was
  enciphered_kept,  // enciphered in the sector and the enciphered bytes copied back to the caller
};

// Cuts length bytes into chunks, one sector each at address + offset of the chunk, all sent in one
// batch (an empty one for a length of 0 or less). Returns send_cmd's count.
unsigned send_blocks(const BlockLayout& layout, int address, unsigned char* source, int length,
                     ChunkHead head = ChunkHead::plain);

}  // namespace batch
