#include "command_batch.h"

#include <algorithm>
#include <cstring>

#include "blowfish.h"
#include "byte_order.h"

namespace batch {
namespace {
// Enciphers the 8-byte block at data with the device key. A chunk of n < 8 bytes is padded with
// 0xFF to a whole block first; the block lies inside a sector, so there is room.
void encipher_head(uint8_t* data, unsigned n) {
  if (n < kCipherBlock) memset(data + n, 0xFF, kCipherBlock - n);
  bf_crypt_data(data, int(kCipherBlock));
}
}  // namespace

unsigned send_one(uint8_t group, uint8_t op, const uint8_t* args, size_t length) {
  return send_sectors(group, op, 1, [&](uint8_t* s, unsigned) {
    if (length > 0) memcpy(s + sector::kArgs, args, length);
  });
}

unsigned send_blocks(const BlockLayout& layout, int address, unsigned char* source, int length, ChunkHead head) {
  unsigned total = unsigned(std::max(length, 0));
  unsigned count = (total + layout.chunk - 1) / layout.chunk;
  return send_sectors(layout.group, layout.op, count, [&](uint8_t* s, unsigned k) {
    unsigned offset = k * layout.chunk;
    unsigned n = std::min(layout.chunk, total - offset);
    bytes::put_le(s + layout.addr_at, layout.addr_width, (uint32_t(address) + offset) & layout.addr_mask);
    bytes::put_le(s + layout.len_at, layout.len_width, n);
    uint8_t* data = s + layout.data_at;
    memcpy(data, source + offset, n);
    if (head == ChunkHead::plain) return;
    encipher_head(data, n);
    if (head == ChunkHead::enciphered_kept) memcpy(source + offset, data, std::min(n, kCipherBlock));
  });
}

}  // namespace batch
