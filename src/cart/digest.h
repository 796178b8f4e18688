// MD5 and SHA-1 of a byte stream fed in pieces of any size (OpenSSL's libcrypto, which picks the
// fastest code this processor runs).
#pragma once
#include <cstddef>
#include <cstdint>

enum class DigestKind { kMd5, kSha1 };

struct evp_md_ctx_st;

class Digest {
 public:
  static constexpr size_t kMd5Size = 16;
  static constexpr size_t kSha1Size = 20;

  explicit Digest(DigestKind kind);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void update(const uint8_t* data, size_t length);
  // Writes the digest (kMd5Size or kSha1Size bytes); the stream is finished then.
  void finish(uint8_t* out);

 private:
  evp_md_ctx_st* ctx_;
};
