// The Super Famicom command group as the host sends it and the simulator reads it.
#pragma once
#include <cstdint>

#include "sector.h"

namespace sfc_protocol {
constexpr uint8_t kGroup = 0x0F;
enum Op : uint8_t { kInit = sector::kOpInit, kWriteByte = 0x03, kSelectHalf = 0x04 };

// Write byte: 24-bit address in bytes 3 to 5, the byte in 7. Select half: the half in byte 3.
constexpr unsigned kAddrAt = 3;
constexpr unsigned kAddrWidth = 3;
constexpr unsigned kByteAt = 7;
constexpr unsigned kHalfAt = 3;

constexpr uint32_t kHalfSize = 0x800000;  // reads of DUMP.ROM stay within the selected half
}  // namespace sfc_protocol
