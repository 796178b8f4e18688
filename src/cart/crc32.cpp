#include "crc32.h"

#include <zlib.h>

#include <array>
#include <cstdint>

namespace {
constexpr uint32_t kPolynomial = 0xEDB88320;  // reflected

// Entry i: the register after shifting the byte i through eight steps of the polynomial.
constexpr std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr auto kTable = make_table();
}  // namespace

// The identification keys cover one 8 KiB block: the table, a byte a step, serves them.
unsigned long crc32_update(unsigned long crc, const unsigned char* data, int length) {
  if (length <= 0) return crc;
  // A finished CRC carries the final inversion; undo it to go on from the register.
  uint32_t c = ~uint32_t(crc);
  for (int i = 0; i < length; ++i) c = kTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

unsigned long crc32_get(const unsigned char* data, int length) { return crc32_update(0, data, length); }

unsigned long crc32_extend(unsigned long crc, const unsigned char* data, size_t length) {
  return crc32_z(crc, data, length);
}
