// The Game Boy command group as the host sends it and the simulator reads it.
#pragma once
#include <cstdint>

#include "sector.h"

namespace gb_protocol {
constexpr uint8_t kGroup = 0x02;
enum Op : uint8_t { kInit = sector::kOpInit, kRamWrite = 0x0C, kByteWrite = 0x0D, kFlash29f = 0x0E, kFlash29lv = 0x0F };

// Every command: 16-bit address in bytes 3 and 4; a byte write's value in byte 5, a block write's
// length in bytes 5 and 6 and its data from byte 7.
constexpr unsigned kAddrAt = 3;
constexpr unsigned kValueAt = 5;
constexpr unsigned kLenAt = 5;
constexpr unsigned kDataAt = 7;
constexpr unsigned kChunk = 480;  // most data bytes of a block write

constexpr uint32_t kRamStart = 0xA000;  // the bus address of the first save RAM byte
}  // namespace gb_protocol
