// Identification blocks with a chosen CRC-32: the last 4 bytes are set so the whole block hits the key.
#pragma once
#include <cstdint>
#include <vector>

#include "crc32.h"

// Patches the last 4 bytes of block so that crc32_get over all of it gives target.
inline void force_crc32(std::vector<uint8_t>& block, uint32_t target) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  size_t n = block.size() - 4;
  uint32_t before = ~uint32_t(crc32_get(block.data(), int(n)));  // register after the prefix
  // Walk back from the wanted register: the top byte of a table entry names its index.
  uint32_t r = ~target;
  for (int step = 0; step < 4; ++step) {
    uint32_t idx = 0;
    while ((table[idx] >> 24) != (r >> 24)) ++idx;
    r = ((r ^ table[idx]) << 8) | idx;
  }
  r ^= before;
  for (int i = 0; i < 4; ++i) block[n + i] = uint8_t(r >> (8 * i));
}
