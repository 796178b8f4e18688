// The N64 command group as the host sends it and the simulator reads it.
#pragma once
#include <cstdint>

#include "sector.h"

namespace n64_protocol {
constexpr uint8_t kGroup = 0x10;
enum Op : uint8_t { kInit = sector::kOpInit, kSetAddress = 0x02, kWrite = 0x04 };

constexpr unsigned kAddressAt = sector::kArgs;  // bytes 3..6, cartridge address (set address, write)
constexpr unsigned kLengthAt = 7;               // bytes 7..8, count of data bytes (write)
constexpr unsigned kDataAt = 9;                 // data from byte 9 up to the CRC trailer
constexpr unsigned kDataRoom = sector::kArgsEnd - kDataAt;  // 501 bytes
constexpr unsigned kWordBytes = 2;              // a word write's data

constexpr uint32_t kRomStart = 0x10000000;   // first ROM byte; the header lies here
constexpr uint32_t kSaveStart = 0x08000000;  // first byte of SRAM and FlashRAM
}  // namespace n64_protocol
