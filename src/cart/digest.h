// MD5 and SHA-1 of a byte stream fed in pieces of any size.
#pragma once
#include <cstddef>
#include <cstdint>

#include "sum_code.h"

enum class DigestKind { kMd5, kSha1 };

class Digest {
 public:
  static constexpr size_t kMd5Size = 16;
  static constexpr size_t kSha1Size = 20;
  static constexpr size_t kBlock = 64;  // both compress 64-byte blocks
  // The words of a block compressed into the state, for `count` whole blocks.
  using Compress = void (*)(uint32_t* state, const uint8_t* blocks, size_t count);

  // kAccelerated is for the tests: it must only be asked for where sum_sha1_accelerated() holds.
  explicit Digest(DigestKind kind, SumCode code = SumCode::kBest);
  void update(const uint8_t* data, size_t length);
  // Writes the digest (kMd5Size or kSha1Size bytes); the stream is finished then.
  void finish(uint8_t* out);

 private:
  DigestKind kind_;
  Compress compress_;
  uint32_t state_[5];
  uint8_t pending_[kBlock];
  size_t pending_length_ = 0;
  uint64_t total_ = 0;
};

// The compression functions behind Digest.
void md5_compress(uint32_t* state, const uint8_t* blocks, size_t count);
void sha1_compress_portable(uint32_t* state, const uint8_t* blocks, size_t count);
#if Z64_SUMS_X86
void sha1_compress_x86(uint32_t* state, const uint8_t* blocks, size_t count);
#endif
