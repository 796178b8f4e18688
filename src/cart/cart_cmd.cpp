/*
 * Turns a command or a block of memory into sectors, which send_sectors sends as one batch. Block
 * writes take their field positions from a BlockLayout, so systems with different sector formats
 * share the same cutting and enciphering.
 */
#include "cart_cmd.h"

#include <algorithm>
#include <cstring>

#include "blowfish.h"

namespace cart_cmd {

// width must not exceed 4, as a shift of 32 or more bits is undefined for v.
void put_le(uint8_t* p, unsigned width, uint32_t v) {
  for (unsigned i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
}

void encipher_head(uint8_t* data, unsigned n) {
  if (n < kCipherBlock) memset(data + n, 0xFF, kCipherBlock - n);
  bf_crypt_data(data, int(kCipherBlock));
}

unsigned send_plain(uint8_t group, uint8_t op) {
  return send_sectors(group, op, 1, [](uint8_t*, unsigned) {});
}

unsigned send_blocks(const BlockLayout& layout, int address, unsigned char* source, int length, ChunkHead head) {
  if (length <= 0) return 0;
  unsigned total = unsigned(length);
  // Rounds up: 1000 bytes in chunks of 480 give 3 sectors holding 480, 480 and 40 bytes.
  unsigned count = (total + layout.chunk - 1) / layout.chunk;
  return send_sectors(layout.group, layout.op, count, [&](uint8_t* s, unsigned k) {
    unsigned offset = k * layout.chunk;
    unsigned n = std::min(layout.chunk, total - offset);
    put_le(s + layout.addr_at, layout.addr_width, (uint32_t(address) + offset) & layout.addr_mask);
    put_le(s + layout.len_at, layout.len_width, n);
    uint8_t* data = s + layout.data_at;
    memcpy(data, source + offset, n);
    if (head == ChunkHead::plain) return;
    encipher_head(data, n);
    // A 3-byte chunk has 8 enciphered bytes in its sector but copies back only 3, so the caller's
    // buffer is not overrun.
    if (head == ChunkHead::enciphered_kept) memcpy(source + offset, data, std::min(n, kCipherBlock));
  });
}

}  // namespace cart_cmd
