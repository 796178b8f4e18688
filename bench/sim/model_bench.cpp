// The device model without FUSE: what serving a dump and taking a save write cost in the simulator itself.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "byte_order.h"
#include "crc16.h"
#include "device.h"
#include "n64_protocol.h"
#include "n64_unit.h"

namespace {

using z64sim::Device;
using z64sim::VolumeFile;

std::vector<uint8_t> sealed_n64(uint8_t op, uint32_t address, size_t data_length) {
  std::vector<uint8_t> s(sector::kSize, 0);
  s[0] = sector::kMarkerByte;
  s[1] = n64_protocol::kGroup;
  s[2] = op;
  bytes::put_le32(&s[3], address);
  bytes::put_le16(&s[7], uint32_t(data_length));
  for (size_t i = 0; i < data_length; ++i) s[9 + i] = uint8_t(i);
  uint16_t crc = generate_crc16(s.data(), int(s.size()));
  s[510] = uint8_t(crc >> 8);
  s[511] = uint8_t(crc);
  return s;
}

void start_demo(Device& device) {
  z64sim::DeviceConfig config;
  config.rom = z64sim::demo_rom();
  std::string error;
  device.start(config, error);
}

// One 12 MiB read of DUMP.ROM from the ROM's start, as a dump job issues it.
void BM_DumpRead(benchmark::State& state) {
  Device device;
  start_demo(device);
  std::vector<uint8_t> init = sealed_n64(n64_protocol::kInit, 0, 0);
  std::vector<uint8_t> out(12u << 20);
  for (auto _ : state) {
    device.write(VolumeFile::kCmd, 0, init.data(), init.size());
    benchmark::DoNotOptimize(device.read(VolumeFile::kDump, 0, out.data(), out.size()));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_DumpRead)->Unit(benchmark::kMillisecond);

// A 32 KiB save write: one batch of block-write sectors of 500 data bytes each.
void BM_SaveWriteBatch(benchmark::State& state) {
  Device device;
  start_demo(device);
  std::vector<uint8_t> batch;
  for (uint32_t at = 0; at < 32768; at += 500) {
    std::vector<uint8_t> s = sealed_n64(n64_protocol::kWrite, n64_protocol::kSaveStart + at, std::min(500u, 32768 - at));
    batch.insert(batch.end(), s.begin(), s.end());
  }
  for (auto _ : state) benchmark::DoNotOptimize(device.write(VolumeFile::kCmd, 0, batch.data(), batch.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(batch.size()));
}
BENCHMARK(BM_SaveWriteBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
