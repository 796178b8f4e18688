#include "n64_image_check.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>

namespace {
// The threads look for a stop request between pieces of this size.
constexpr size_t kPiece = 1 << 20;
}  // namespace

struct N64ImageCheck::Sums {
  EVP_MD_CTX* md5 = EVP_MD_CTX_new();
  EVP_MD_CTX* sha1 = EVP_MD_CTX_new();
  uLong crc = crc32(0, nullptr, 0);
  Sums() {
    EVP_DigestInit_ex(md5, EVP_md5(), nullptr);
    EVP_DigestInit_ex(sha1, EVP_sha1(), nullptr);
  }
  ~Sums() {
    EVP_MD_CTX_free(md5);
    EVP_MD_CTX_free(sha1);
  }
};

N64ImageCheck::N64ImageCheck(const uint8_t* image, size_t length)
    : image_(image), length_(length), sums_(std::make_unique<Sums>()) {
  Sums& s = *sums_;
  md5_thread_ = std::thread([this, &s] { follow([&s](const uint8_t* p, size_t n) { EVP_DigestUpdate(s.md5, p, n); }); });
  sha1_thread_ = std::thread([this, &s] {
    follow([&s](const uint8_t* p, size_t n) {
      EVP_DigestUpdate(s.sha1, p, n);
      s.crc = crc32_z(s.crc, p, n);
    });
  });
}

N64ImageCheck::~N64ImageCheck() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (!joined_) {
    md5_thread_.join();
    sha1_thread_.join();
  }
}

void N64ImageCheck::arrived(int length) {
  if (length > 0) advance(size_t(length));
}

void N64ImageCheck::advance(size_t length) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (length <= available_) return;
    available_ = std::min(length, length_);
  }
  cv_.notify_all();
}

void N64ImageCheck::follow(const std::function<void(const uint8_t*, size_t)>& update) {
  size_t done = 0;
  std::unique_lock<std::mutex> lock(mu_);
  while (done < length_) {
    cv_.wait(lock, [&] { return stop_ || available_ > done; });
    if (stop_) return;
    size_t end = std::min(available_, done + kPiece);
    lock.unlock();
    update(image_ + done, end - done);
    done = end;
    lock.lock();
  }
}

N64ImageHashes N64ImageCheck::hashes() {
  advance(length_);
  if (joined_) return result_;
  md5_thread_.join();
  sha1_thread_.join();
  joined_ = true;
  EVP_DigestFinal_ex(sums_->md5, result_.md5, nullptr);
  EVP_DigestFinal_ex(sums_->sha1, result_.sha1, nullptr);
  result_.crc32 = uint32_t(sums_->crc);
  return result_;
}

QStringList N64ImageCheck::lines() {
  return n64_verification_lines(n64_verify(image_, length_, hashes()));
}
