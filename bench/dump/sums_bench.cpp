// The image sums alone: CRC-32 (zlib), MD5 and SHA-1 (libcrypto) over 64 MiB (the dump's checks
// take MD5 on one thread, SHA-1 and CRC-32 on another).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "crc32.h"
#include "digest.h"

namespace {

constexpr size_t kImage = size_t(64) << 20;

const std::vector<uint8_t>& image() {
  // Built on the first call and kept for the rest of the run. Each benchmark calls image() before
  // its loop, so the fill is not timed.
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(kImage);
    uint32_t x = 1;
    // A linear congruential generator modulo 2^32. The top byte is kept because the low bits of
    // such a sequence repeat after short periods. From x = 1 the first step gives 1015568748,
    // whose top byte is 60.
    for (uint8_t& v : b) v = uint8_t((x = x * 1664525 + 1013904223) >> 24);
    return b;
  }();
  return bytes;
}

void digest(benchmark::State& state, DigestKind kind) {
  const std::vector<uint8_t>& b = image();
  // Sized for SHA-1's 20 bytes, so MD5's 16 fit too.
  uint8_t out[Digest::kSha1Size];
  for (auto _ : state) {
    Digest d(kind);
    d.update(b.data(), b.size());
    d.finish(out);
    benchmark::DoNotOptimize(out);
  }
  // Widened before multiplying: 64 iterations of 64 MiB already make 2^32 bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kImage));
}

void crc32(benchmark::State& state) {
  const std::vector<uint8_t>& b = image();
  for (auto _ : state) benchmark::DoNotOptimize(crc32_extend(0, b.data(), b.size()));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kImage));
}

void register_all() {
  benchmark::RegisterBenchmark("md5", digest, DigestKind::kMd5)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("sha1", digest, DigestKind::kSha1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("crc32", crc32)->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
