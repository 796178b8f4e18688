/*
 * Turns raw bytes from a batch into a Sector with a verdict on it. Fields are filled as far as the
 * data reaches, then size, marker and CRC are checked in that order. The first failure decides the
 * status, which status_name turns into trace text.
 */
#include "sector_codec.h"

#include <algorithm>

#include "byte_order.h"
#include "crc16.h"
#include "n64_protocol.h"

namespace z64sim {

Sector decode_sector(const uint8_t* data, size_t size) {
  Sector s;
  s.bytes = data;
  // With 1300 bytes left the size is 512; with 276 left it is 276 and the sector ends up
  // truncated.
  s.size = std::min<size_t>(size, sector::kSize);
  // Header fields are taken from whatever arrived, for the trace of a truncated sector.
  if (s.size > sector::kGroup) s.group = data[sector::kGroup];
  if (s.size > sector::kOp) s.op = data[sector::kOp];
  if (s.size >= n64_protocol::kAddressAt + 4) s.address = bytes::get_le32(data + n64_protocol::kAddressAt);
  if (s.size >= n64_protocol::kLengthAt + 2) s.length = bytes::get_le16(data + n64_protocol::kLengthAt);
  if (s.size < sector::kSize) {
    s.status = SectorStatus::kTruncated;
    return s;
  }
  s.crc_sent = uint16_t(bytes::get_be16(data + sector::kCrcHigh));
  s.crc_computed = generate_crc16(const_cast<uint8_t*>(data), int(sector::kSize));
  // The marker goes first, so a sector wrong in both reports bad-marker.
  if (data[sector::kMarker] != sector::kMarkerByte)
    s.status = SectorStatus::kBadMarker;
  else if (s.crc_sent != s.crc_computed)
    s.status = SectorStatus::kBadCrc;
  else
    s.status = SectorStatus::kOk;
  return s;
}

const char* status_name(SectorStatus status) {
  switch (status) {
    case SectorStatus::kOk: return "ok";
    case SectorStatus::kTruncated: return "truncated";
    case SectorStatus::kBadMarker: return "bad-marker";
    case SectorStatus::kBadCrc: return "bad-crc";
  }
  return "?";
}

}  // namespace z64sim
