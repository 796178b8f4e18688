/*
 * Hashes an image on two threads while its memory is still being filled. arrived() and hashes()
 * raise the count of valid bytes through advance(), which wakes the threads; follow() then hands
 * each thread the bytes below that count, in order. hashes() joins both threads before it reads
 * result_, which therefore needs no lock.
 */
#include "n64_image_check.h"

#include <algorithm>

#include "crc32.h"
#include "digest.h"

namespace {
// The threads look for a stop request between pieces of this size.
constexpr size_t kPiece = 1 << 20;
}  // namespace

N64ImageCheck::N64ImageCheck(const uint8_t* image, size_t length) : image_(image), length_(length) {
  md5_thread_ = std::thread([this] { digest(true); });
  sha1_thread_ = std::thread([this] { digest(false); });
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
    // The count only grows, and it is capped at length_ so that no thread reads past the image.
    if (length <= available_) return;
    available_ = std::min(length, length_);
  }
  cv_.notify_all();
}

void N64ImageCheck::digest(bool md5) {
  Digest hash(md5 ? DigestKind::kMd5 : DigestKind::kSha1);
  unsigned long crc = 0;
  bool whole = follow(md5 ? 1 : length_, [&](const uint8_t* p, size_t n) {
    hash.update(p, n);
    if (!md5) crc = crc32_extend(crc, p, n);
  });
  if (!whole) return;
  hash.finish(md5 ? result_.md5 : result_.sha1);
  if (!md5) result_.crc32 = uint32_t(crc);
}

bool N64ImageCheck::follow(size_t first, const std::function<void(const uint8_t*, size_t)>& update) {
  size_t done = 0;
  std::unique_lock<std::mutex> lock(mu_);
  while (done < length_) {
    cv_.wait(lock, [&] { return stop_ || (available_ > done && available_ >= first); });
    if (stop_) return false;
    size_t end = std::min(available_, done + kPiece);
    // Hashing runs unlocked so that arrived() need not wait for a piece to finish.
    lock.unlock();
    update(image_ + done, end - done);
    done = end;
    lock.lock();
  }
  return true;
}

N64ImageHashes N64ImageCheck::hashes() {
  advance(length_);
  // A thread can be joined only once; later calls return the stored result.
  if (joined_) return result_;
  md5_thread_.join();
  sha1_thread_.join();
  joined_ = true;
  return result_;
}
