// Layout of the 512-byte command sector written to CMD.CMD, shared by every command builder.
#pragma once
#include <cstdint>

namespace sector {
constexpr unsigned kSize = 512;
constexpr unsigned kMarker = 0;     // "Z", set when the batch is sealed
constexpr unsigned kGroup = 1;      // command group
constexpr unsigned kOp = 2;         // operation within the group
constexpr unsigned kArgs = 3;       // first argument byte; numbers are little-endian
constexpr unsigned kCrcHigh = 510;  // CRC-16 of bytes 0..509, high byte first
constexpr unsigned kCrcLow = 511;
constexpr unsigned kArgsEnd = kCrcHigh;  // arguments may use bytes kArgs .. kArgsEnd - 1

constexpr uint8_t kMarkerByte = 'Z';

// Every command group has its own protocol header (sys_protocol.h, src/cart/protocol).
// Operation 0x01 of every cartridge group initialises that system.
constexpr uint8_t kOpInit = 0x01;
}  // namespace sector
