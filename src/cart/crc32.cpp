#include "crc32.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {
constexpr uint32_t kPolynomial = 0xEDB88320;  // reflected
constexpr int kSlices = 8;

// Table k advances the register over a byte followed by k zero bytes, so eight bytes are taken
// per step (a whole 64 MiB image is summed while it is dumped).
constexpr std::array<std::array<uint32_t, 256>, kSlices> make_tables() {
  std::array<std::array<uint32_t, 256>, kSlices> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (int k = 1; k < kSlices; ++k)
    for (uint32_t i = 0; i < 256; ++i) t[std::size_t(k)][i] = t[0][t[std::size_t(k) - 1][i] & 0xFF] ^ (t[std::size_t(k) - 1][i] >> 8);
  return t;
}

constexpr auto kTables = make_tables();

uint32_t le32(const unsigned char* p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
}  // namespace

unsigned long crc32_update(unsigned long crc, const unsigned char* data, int length) {
  if (length <= 0) return crc;
  // A finished CRC carries the final inversion; undo it to go on from the register.
  uint32_t c = ~uint32_t(crc);
  int i = 0;
  for (; i + kSlices <= length; i += kSlices) {
    uint32_t low = c ^ le32(data + i), high = le32(data + i + 4);
    c = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^ kTables[4][low >> 24] ^
        kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^ kTables[1][(high >> 16) & 0xFF] ^
        kTables[0][high >> 24];
  }
  for (; i < length; ++i) c = kTables[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

unsigned long crc32_get(const unsigned char* data, int length) { return crc32_update(0, data, length); }
