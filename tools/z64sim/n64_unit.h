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

class N64Unit : public CartridgeUnit {
 public:
  // rom is in cartridge order; with inserted false every cartridge read gives open-bus data. Past
  // the ROM's end the bus is open, or with mirror the ROM repeats to the end of its window. With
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
