#include "n64_size_probe.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "n64_bus.h"
#include "n64_header.h"
#include "slots.h"

namespace {
// Where in a size step the blocks are read: the header, the start of the checksummed area and
// the middle of the step. A cartridge ends at a step when all of them read open bus or repeat the
// blocks at the same offsets from the ROM's start.
constexpr uint32_t kProbeOffsets[] = {0, 0x1000, kN64ProbeStep / 2};
constexpr size_t kProbes = std::size(kProbeOffsets);

using Block = std::array<uint8_t, kN64ProbeBlock>;

bool open_bus(const Block& block, uint32_t offset) {
  return n64_is_open_bus(block.data(), int(block.size()), uint32_t(kN64RomStart) + offset);
}
}  // namespace

int32_t n64_probe_rom_size(const N64RomReader& read) {
  std::array<Block, kProbes> start;
  for (size_t k = 0; k < kProbes; ++k)
    if (!read(kProbeOffsets[k], start[k].data(), kN64ProbeBlock)) return 0;
  if (open_bus(start[0], 0)) return 0;

  auto ends_here = [&](uint32_t step, size_t k, bool& failed) {
    Block block;
    uint32_t offset = step + kProbeOffsets[k];
    failed = !read(offset, block.data(), kN64ProbeBlock);
    return !failed && (block == start[k] || open_bus(block, offset));
  };
  for (int32_t size = kN64ProbeStep; size < kN64ProbeLimit; size += kN64ProbeStep) {
    // One block per step; the others only confirm an end the first one suggests.
    bool failed = false, ends = true;
    for (size_t k = 0; k < kProbes && ends; ++k) ends = ends_here(uint32_t(size), k, failed);
    if (failed) return 0;
    if (ends) return size;
  }
  return kN64ProbeLimit;
}

bool n64_bus_read_rom(uint32_t offset, uint8_t* out, size_t length) {
  if (!p_n64_set_address || !p_cpu_read) return false;
  if (p_n64_set_address(int(uint32_t(kN64RomStart) + offset)) == 0) return false;
  return p_cpu_read(kN64RomStart, out, int(length)) == int(length);
}
