#include "digest.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
constexpr uint32_t kMd5Start[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
constexpr uint32_t kSha1Start[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
// The padding ends each stream with its length in bits, in the last eight bytes of a block.
constexpr size_t kLengthAt = Digest::kBlock - 8;

Digest::Compress sha1_code(SumCode code) {
#if Z64_SUMS_X86
  if (code == SumCode::kAccelerated || (code == SumCode::kBest && sum_sha1_accelerated())) return sha1_compress_x86;
#else
  (void)code;
#endif
  return sha1_compress_portable;
}

// MD5 stores numbers little-endian, SHA-1 big-endian.
void put(uint8_t* out, uint64_t value, size_t bytes, bool big_endian) {
  for (size_t i = 0; i < bytes; ++i) out[big_endian ? bytes - 1 - i : i] = uint8_t(value >> (8 * i));
}
}  // namespace

Digest::Digest(DigestKind kind, SumCode code)
    : kind_(kind), compress_(kind == DigestKind::kMd5 ? md5_compress : sha1_code(code)) {
  if (kind == DigestKind::kMd5)
    std::copy(std::begin(kMd5Start), std::end(kMd5Start), state_);
  else
    std::copy(std::begin(kSha1Start), std::end(kSha1Start), state_);
}

void Digest::update(const uint8_t* data, size_t length) {
  total_ += length;
  if (pending_length_ > 0) {
    size_t take = std::min(length, kBlock - pending_length_);
    memcpy(pending_ + pending_length_, data, take);
    pending_length_ += take;
    data += take;
    length -= take;
    if (pending_length_ < kBlock) return;
    compress_(state_, pending_, 1);
    pending_length_ = 0;
  }
  // Whole blocks straight from the caller's memory.
  size_t whole = length / kBlock;
  if (whole > 0) compress_(state_, data, whole);
  pending_length_ = length % kBlock;
  memcpy(pending_, data + whole * kBlock, pending_length_);
}

void Digest::finish(uint8_t* out) {
  const bool big_endian = kind_ == DigestKind::kSha1;
  const uint64_t bits = total_ * 8;
  // A one bit, zeros up to the length field (in a further block when it does not fit).
  pending_[pending_length_++] = 0x80;
  if (pending_length_ > kLengthAt) {
    memset(pending_ + pending_length_, 0, kBlock - pending_length_);
    compress_(state_, pending_, 1);
    pending_length_ = 0;
  }
  memset(pending_ + pending_length_, 0, kLengthAt - pending_length_);
  put(pending_ + kLengthAt, bits, 8, big_endian);
  compress_(state_, pending_, 1);
  pending_length_ = 0;
  const size_t words = big_endian ? kSha1Size / 4 : kMd5Size / 4;
  for (size_t i = 0; i < words; ++i) put(out + 4 * i, state_[i], 4, big_endian);
}
