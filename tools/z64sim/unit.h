// A command group of the device: the N64 system, the device system group, later the other
// cartridge systems. Each group is its own small unit, registered with the device by group code.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sector_codec.h"
#include "trace.h"

namespace z64sim {

// The answer area at offset 0 of V-DRIVER.DMP, cleared before every command runs.
struct Answer {
  uint8_t* data;
  size_t size;
};

class Unit {
 public:
  Unit() = default;
  Unit(const Unit&) = delete;
  Unit& operator=(const Unit&) = delete;
  virtual ~Unit() = default;
  // Carries out one sector that passed its marker and CRC checks; rejections go to the trace.
  virtual void execute(const Sector& sector, Answer& answer, Trace& trace) = 0;
};

// A cartridge system; its init command (operation 0x01) makes it the one that serves DUMP.ROM.
class CartridgeUnit : public Unit {
 public:
  // Serves a read of DUMP.ROM; what the file offset means is the system's.
  virtual void read_dump(uint64_t offset, uint8_t* out, size_t length) = 0;
};

}  // namespace z64sim
