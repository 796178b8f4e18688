// The Famicom command group as the host sends it and the simulator reads it.
#pragma once
#include <cstdint>

#include "sector.h"

namespace fc_protocol {
constexpr uint8_t kGroup = 0x0E;
// CPU and PPU bus writes of one byte, program and character flash writes, the flash configuration.
enum Op : uint8_t {
  kInit = sector::kOpInit, kCpuWrite = 0x05, kCpuWriteFlash = 0x06, kPpuWrite = 0x08,
  kPrgFlash = 0x09, kChrFlash = 0x0A, kFlashCfg = 0x0B,
};

// Byte 3 stays zero; a 32-bit address from byte 4, a 32-bit length from byte 8, data from byte 12.
constexpr unsigned kAddrAt = 4;
constexpr unsigned kLenAt = 8;
constexpr unsigned kDataAt = 12;
constexpr unsigned kChunk = 480;     // most data bytes of a flash write
constexpr unsigned kCfgValues = 4;   // the flash configuration: four 32-bit slots from byte 12
constexpr unsigned kCfgSlot = 4;
}  // namespace fc_protocol
