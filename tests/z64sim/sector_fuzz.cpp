// Fuzz entry over the sector decoder and the device behind it. The first input byte picks the
// mode: odd seals every whole sector first (marker and CRC), so the units behind the decoder
// are reached; even hands the bytes over as they are, so the decoder's rejections are.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crc16.h"
#include "device.h"
#include "sector_codec.h"

namespace {

z64sim::Device& fuzz_device() {
  static z64sim::Device* device = [] {
    auto* d = new z64sim::Device;
    z64sim::DeviceConfig config;
    config.rom.assign(64 * 1024, 0x5A);
    std::string error;
    d->start(config, error);
    return d;
  }();
  return *device;
}

void seal(std::vector<uint8_t>& batch) {
  for (size_t at = 0; at + sector::kSize <= batch.size(); at += sector::kSize) {
    batch[at + sector::kMarker] = sector::kMarkerByte;
    uint16_t crc = generate_crc16(&batch[at], int(sector::kSize));
    batch[at + sector::kCrcHigh] = uint8_t(crc >> 8);
    batch[at + sector::kCrcLow] = uint8_t(crc);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);  // libFuzzer or the replay main calls it
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> batch(data + 1, data + size);
  if (data[0] & 1) seal(batch);
  for (size_t at = 0; at < batch.size(); at += sector::kSize) z64sim::decode_sector(&batch[at], batch.size() - at);

  z64sim::Device& device = fuzz_device();
  device.write(z64sim::VolumeFile::kCmd, 0, batch.data(), batch.size());
  std::vector<uint8_t> out(2048);
  device.read(z64sim::VolumeFile::kDump, 0, out.data(), out.size());
  device.read(z64sim::VolumeFile::kDriver, 0, out.data(), out.size());
  return 0;
}
