// The Game Boy Advance command group as the host sends it and the simulator reads it.
#pragma once
#include <cstdint>

#include "sector.h"

namespace gba_protocol {
constexpr uint8_t kGroup = 0x03;
// ROM reads follow the set address; save reads answer in V-DRIVER.DMP.
enum Op : uint8_t {
  kInit = sector::kOpInit, kSetAddress = 0x06, kSramErase = 0x07, kBusWrite = 0x13,
  kFlash64kRead = 0x08, kFlash128kRead = 0x09, kFlash64kWrite = 0x0A, kFlash128kWrite = 0x0B,
  kEep512bRead = 0x0C, kEep8kRead = 0x0D, kEep512bWrite = 0x0E, kEep8kWrite = 0x0F,
  kSramWrite = 0x10, kSramRead = 0x11,
};

// Every command: byte 3 zero, address from byte 4, length (or bus value) in bytes 8 and 9, data from 12.
constexpr unsigned kAddrAt = 4;
constexpr unsigned kLenAt = 8;
constexpr unsigned kDataAt = 12;

constexpr unsigned kReadStep = 4096;  // most bytes of one save read answer
constexpr unsigned kWriteChunk = 256;  // most data bytes of one save write
constexpr unsigned kEepHalf = 256;     // data bytes of one EEPROM write sector
}  // namespace gba_protocol
