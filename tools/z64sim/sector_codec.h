// Decoding of the 512-byte command sectors the host writes into CMD.CMD.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sector.h"

namespace z64sim {

enum class SectorStatus { kOk, kTruncated, kBadMarker, kBadCrc };

// A sector as the device sees it. The fields are read whatever the status, so a rejected
// sector can still be traced; bytes points at the sector in the caller's batch.
struct Sector {
  SectorStatus status = SectorStatus::kTruncated;
  uint8_t group = 0;
  uint8_t op = 0;
  uint32_t address = 0;  // bytes 3..6, little-endian, where the N64 and system groups have them
  uint32_t length = 0;   // bytes 7..8, little-endian
  uint16_t crc_sent = 0;
  uint16_t crc_computed = 0;
  const uint8_t* bytes = nullptr;
  size_t size = 0;  // bytes available at bytes (512 unless truncated)
};

// Decodes the sector starting at data; size is what is left of the batch from there.
Sector decode_sector(const uint8_t* data, size_t size);

const char* status_name(SectorStatus status);

}  // namespace z64sim
