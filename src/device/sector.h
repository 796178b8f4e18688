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

// Command groups.
constexpr uint8_t kGroupGb = 0x02;
constexpr uint8_t kGroupGba = 0x03;
constexpr uint8_t kGroupFc = 0x0E;
constexpr uint8_t kGroupSfc = 0x0F;
constexpr uint8_t kGroupN64 = 0x10;
constexpr uint8_t kGroupSystem = 0xF0;

// Operation 0x01 of every cartridge group initialises that system.
constexpr uint8_t kOpInit = 0x01;

inline void put_le16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
  put_le16(p, v);
  put_le16(p + 2, v >> 16);
}
inline uint32_t get_le16(const uint8_t* p) { return p[0] | uint32_t(p[1]) << 8; }
inline uint32_t get_le32(const uint8_t* p) { return get_le16(p) | get_le16(p + 2) << 16; }
}  // namespace sector
