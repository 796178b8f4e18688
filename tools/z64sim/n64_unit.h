// The N64 command group (0x10): init, set address, write; and reads of DUMP.ROM at the read position.
#pragma once
#include <vector>

#include "cartridge.h"
#include "flashram.h"
#include "n64_protocol.h"
#include "unit.h"

namespace z64sim {

constexpr uint32_t kN64RomDomainEnd = 0x1FC00000;  // the cartridge ROM's address window ends here

// The byte the N64 open bus answers at address: each 16-bit word reads as the low 16 bits of its own address.
inline uint8_t n64_open_bus(uint32_t address) {
  uint32_t word = address & ~1u;
  return (address & 1) ? uint8_t(word) : uint8_t(word >> 8);
}

// Where a mirroring cartridge's bus offset (past the image's end) reads in the image, and how many
// bytes follow there contiguously. The cartridge is built of power-of-two chips, the image's size in
// binary, the largest first; each chip repeats within its power-of-two window and the whole within
// the next power of two above the image: a 12 MiB image shows 8 MiB, 4 MiB, the 4 MiB again, then
// all of it again from 16 MiB.
size_t chip_offset(uint64_t offset, size_t size, size_t& run);

class N64Unit : public CartridgeUnit {
 public:
  // rom is in cartridge order; with inserted false every cartridge read gives open-bus data. Past
  // the ROM's end the bus is open, or with mirror the ROM repeats as its chips do (chip_offset). With
  // flash, the save memory is that chip's array and the chip answers at the save address.
  N64Unit(const std::vector<uint8_t>& rom, SaveMemory& save, bool inserted, bool mirror = false,
          FlashRam* flash = nullptr);

  void execute(const Sector& sector, Answer& answer, Trace& trace) override;
  // The offset is not used: reads deliver the bytes at the read position and move it on.
  void read_dump(uint64_t offset, uint8_t* out, size_t length) override;
  uint32_t position() const { return position_; }

 private:
  void write(const Sector& sector, Trace& trace);
  // Copies from the region that holds address; returns how many bytes it delivered (at least 1).
  size_t read_region(uint32_t address, uint8_t* out, size_t length);

  const std::vector<uint8_t>& rom_;
  SaveMemory& save_;
  bool inserted_;
  bool mirror_;
  FlashRam* flash_;
  uint32_t position_ = n64_protocol::kRomStart;
};

}  // namespace z64sim
