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

namespace {
class Probe {
 public:
  explicit Probe(const N64RomReader& read) : read_(read) {}

  N64SizeProbe run() {
    for (size_t k = 0; k < kProbes; ++k)
      if (!read_block(kProbeOffsets[k], start_[k])) return {};
    if (open_bus(start_[0], 0)) return {};
    // The limit itself is tried too: a 40 MiB cartridge repeats its start only there.
    for (int32_t size = kN64ProbeStep; size <= kN64ProbeLimit; size += kN64ProbeStep) {
      // One block per step; the others only confirm an end the first one suggests.
      bool ends = true, mirrors = true;
      for (size_t k = 0; k < kProbes && ends; ++k) {
        Block block;
        const uint32_t offset = uint32_t(size) + kProbeOffsets[k];
        if (!read_block(offset, block)) return {};
        mirrors = mirrors && block == start_[k];
        ends = block == start_[k] || open_bus(block, offset);
      }
      if (!ends) continue;
      const bool power_of_two = (size & (size - 1)) == 0;
      if (!(mirrors && power_of_two)) return {size, false};
      const uint32_t end = data_end(0, uint32_t(size));
      return failed_ ? N64SizeProbe{} : N64SizeProbe{int32_t(end), false};
    }
    return failed_ ? N64SizeProbe{} : N64SizeProbe{kN64ProbeLimit, true};
  }

 private:
  bool read_block(uint32_t offset, Block& block) {
    if (!failed_ && !read_(offset, block.data(), kN64ProbeBlock)) failed_ = true;
    return !failed_;
  }

  // Whether [at, at + window) repeats at at + window: the chips there fit in `window`.
  bool repeats(uint32_t at, uint32_t window) {
    for (uint32_t offset : {uint32_t(0), kProbeOffsets[1], window / 2}) {
      Block low, high;
      if (!read_block(at + offset, low) || !read_block(at + window + offset, high) || low != high) return false;
    }
    return true;
  }

  // The end of the data in [base, base + window), which fill more than its lower half: the upper
  // half holds the smaller chips, repeating within the smallest power of two that holds them.
  uint32_t data_end(uint32_t base, uint32_t window) {
    if (window <= uint32_t(kN64ProbeStep)) return base + window;
    const uint32_t upper = base + window / 2;
    uint32_t chips = window / 2;
    while (chips / 2 >= uint32_t(kN64ProbeStep) && repeats(upper, chips / 2)) chips /= 2;
    return data_end(upper, chips);
  }

  const N64RomReader& read_;
  std::array<Block, kProbes> start_;
  bool failed_ = false;
};
}  // namespace

N64SizeProbe n64_probe_rom_size(const N64RomReader& read) { return Probe(read).run(); }

bool n64_bus_read_rom(uint32_t offset, uint8_t* out, size_t length) {
  if (!p_n64_set_address || !p_cpu_read) return false;
  if (p_n64_set_address(int(uint32_t(kN64RomStart) + offset)) == 0) return false;
  return p_cpu_read(kN64RomStart, out, int(length)) == int(length);
}
