// A dumper volume made of plain files: enough for the information request, whose header read
// always lands at the start of DUMP.ROM.
#pragma once
#include <cstdint>
#include <vector>

#include "temp_root.h"

// An 8192-byte header block with the given checksum words, byte-swapped in 16-bit pairs when asked.
inline std::vector<char> n64_header(uint32_t crc1, uint32_t crc2, bool swapped = false) {
  std::vector<char> block(8192, 0x5A);
  const unsigned char start[] = {0x80, 0x37, 0x12, 0x40};
  for (int i = 0; i < 4; ++i) block[i] = char(start[i]);
  for (int i = 0; i < 4; ++i) {
    block[0x10 + i] = char(crc1 >> (24 - 8 * i));
    block[0x14 + i] = char(crc2 >> (24 - 8 * i));
  }
  if (swapped)
    for (size_t i = 0; i < 256; i += 2) std::swap(block[i], block[i + 1]);
  return block;
}

// The mount root with one volume "Z64" whose DUMP.ROM starts with `rom`.
struct FakeDevice {
  TempRoot root;
  explicit FakeDevice(const std::vector<char>& rom, const std::string& firmware = "Z64 FIRMWARE 3.10") {
    root.add_volume("Z64", firmware);
    root.write("Z64", "DUMP.ROM", rom);
  }
};
