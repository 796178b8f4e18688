// Hashing an N64 image while it is being dumped, on threads of their own. MD5, the longest sum
// and one that cannot be split, follows the image's bytes as they arrive. SHA-1 and CRC-32 take
// a fraction of its time and start once the last byte is there: during the transfer they would
// only take the processor from it, while the output file's write and sync leave it free.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "n64_verify.h"

// The job feeds it the count of bytes that have arrived, as its progress moves.
class N64ImageCheck {
 public:
  // The image's memory must stay valid until the check is destroyed or hashes() has returned.
  N64ImageCheck(const uint8_t* image, size_t length);
  ~N64ImageCheck();  // stops the threads, finished or not
  N64ImageCheck(const N64ImageCheck&) = delete;
  N64ImageCheck& operator=(const N64ImageCheck&) = delete;

  // Waits until every byte is hashed; all of them count as arrived from now on.
  N64ImageHashes hashes();

  // The first `length` bytes of the image hold their final values; a smaller count than an
  // earlier one (as a job's closing progress) changes nothing.
  void arrived(int length);

 private:
  void advance(size_t length);
  // A thread's whole work: MD5, or SHA-1 and CRC-32, into result_.
  void digest(bool md5);
  // Feeds each newly arrived piece to update, up to the image's end, once `first` bytes have
  // arrived; false when stopped first.
  bool follow(size_t first, const std::function<void(const uint8_t*, size_t)>& update);

  const uint8_t* image_;
  size_t length_;
  // mu_ guards available_ and stop_; the threads wait on cv_ for either to change.
  std::mutex mu_;
  std::condition_variable cv_;
  size_t available_ = 0;
  bool stop_ = false;
  std::thread md5_thread_, sha1_thread_;  // MD5 alone; SHA-1 and CRC-32
  bool joined_ = false;
  N64ImageHashes result_;  // written by the threads, read once they are joined
};
