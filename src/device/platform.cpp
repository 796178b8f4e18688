#include "platform.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace {
// O_DIRECT wants the memory aligned to the logical block size (4096 covers every disk we meet)
// and offsets and lengths in whole 512-byte blocks.
constexpr size_t kMemAlign = 4096;
constexpr size_t kBlock = 512;
// Bounce transfers go in pieces of this size, so an unaligned 64 MiB job buffer costs no second copy of itself.
constexpr size_t kBounceMax = 8u << 20;

struct AlignedBuffer {
  unsigned char* p = nullptr;
  explicit AlignedBuffer(size_t size) {
    if (posix_memalign(reinterpret_cast<void**>(&p), kMemAlign, std::max(size, kBlock)) != 0) p = nullptr;
  }
  ~AlignedBuffer() { free(p); }
  AlignedBuffer(const AlignedBuffer&) = delete;
  AlignedBuffer& operator=(const AlignedBuffer&) = delete;
};

bool aligned(const void* p, size_t offset, size_t length) {
  return reinterpret_cast<uintptr_t>(p) % kMemAlign == 0 && offset % kBlock == 0 && length % kBlock == 0;
}

// Opens for an uncached transfer. direct tells whether the kernel bypasses its cache for us;
// when it does not (O_DIRECT refused, as on tmpfs), the caller syncs and drops the pages itself.
int open_uncached(const char* path, int flags, bool& direct) {
#ifdef __APPLE__
  direct = true;
  int fd = open(path, flags | O_NONBLOCK | O_ASYNC | ((flags & O_ACCMODE) == O_RDONLY ? O_EXLOCK : 0), 0666);
  if (fd >= 0) fcntl(fd, (flags & O_ACCMODE) == O_RDONLY ? F_GLOBAL_NOCACHE : F_NOCACHE, 1);
  return fd;
#else
  direct = true;
  int fd = open(path, flags | O_DIRECT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EINVAL) {
    direct = false;
    fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  }
  return fd;
#endif
}

void drop_cache(int fd, bool synced_write) {
#ifdef __APPLE__
  (void)fd;
  (void)synced_write;
#else
  if (synced_write) fdatasync(fd);
  posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
#endif
}

// Turns O_DIRECT off on an open file, for a piece the kernel would refuse to move directly.
void leave_direct(int fd, bool& direct) {
#ifndef __APPLE__
  if (direct) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_DIRECT);
#endif
  direct = false;
}

long read_direct_or_bounced(int fd, unsigned char* buffer, size_t length, size_t offset, bool& direct) {
  if (!direct || aligned(buffer, offset, length)) {
    ssize_t n = pread(fd, buffer, length, off_t(offset));
    if (n < 0 && errno == EINVAL && direct) {
      leave_direct(fd, direct);
      n = pread(fd, buffer, length, off_t(offset));
    }
    return n < 0 ? 0 : long(n);
  }
  // Round the range out to whole blocks and read it piecewise through an aligned buffer.
  size_t done = 0;
  AlignedBuffer bounce(std::min(kBounceMax, length + 2 * kBlock));
  if (!bounce.p) return 0;
  while (done < length) {
    size_t pos = offset + done;
    size_t start = pos / kBlock * kBlock;
    size_t lead = pos - start;
    size_t want = std::min(length - done, kBounceMax - 2 * kBlock);
    size_t span = (lead + want + kBlock - 1) / kBlock * kBlock;
    ssize_t n = pread(fd, bounce.p, span, off_t(start));
    if (n < 0 && errno == EINVAL) {
      leave_direct(fd, direct);
      n = pread(fd, buffer + done, length - done, off_t(pos));
      return long(done) + (n < 0 ? 0 : long(n));
    }
    if (n <= 0 || size_t(n) <= lead) break;
    size_t got = std::min(size_t(n) - lead, want);
    memcpy(buffer + done, bounce.p + lead, got);
    done += got;
    if (got < want) break;  // end of file
  }
  return long(done);
}

bool write_all(int fd, const unsigned char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n <= 0) return false;
    data += n;
    length -= size_t(n);
  }
  return true;
}

long write_direct_or_bounced(int fd, const unsigned char* buffer, size_t length, bool& direct) {
  if (!direct || aligned(buffer, 0, length)) {
    // A write the file took in part goes on from where it stopped, as the kernel itself
    // continues a batch larger than its largest request.
    size_t done = 0;
    while (done < length) {
      ssize_t n = write(fd, buffer + done, length - done);
      if (n < 0 && errno == EINVAL && direct) {
        leave_direct(fd, direct);
        continue;
      }
      if (n <= 0) break;
      done += size_t(n);
    }
    return long(done);
  }
  // Whole blocks go directly through an aligned copy; a short tail is written cached and synced.
  size_t whole = length / kBlock * kBlock;
  size_t done = 0;
  if (whole > 0) {
    AlignedBuffer bounce(std::min(kBounceMax, whole));
    if (!bounce.p) return 0;
    while (done < whole) {
      size_t piece = std::min(kBounceMax, whole - done);
      memcpy(bounce.p, buffer + done, piece);
      if (!write_all(fd, bounce.p, piece)) {
        if (errno != EINVAL) return long(done);
        leave_direct(fd, direct);
        break;
      }
      done += piece;
    }
  }
  if (done < length) {
    leave_direct(fd, direct);
    if (!write_all(fd, buffer + done, length - done)) return long(done);
  }
  return long(length);
}
}  // namespace

long uncached_read(const char* path, unsigned char* buffer, unsigned int length, unsigned int offset) {
  bool direct = false;
  int fd = open_uncached(path, O_RDONLY, direct);
  if (fd < 0) return -1;
#ifndef __APPLE__
  // A volume file held by another process is passed over, never waited for.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
#endif
  long n = read_direct_or_bounced(fd, buffer, length, offset, direct);
  if (!direct) drop_cache(fd, false);
  close(fd);
  return n;
}

long uncached_write(const char* path, const unsigned char* buffer, unsigned int length) {
  bool direct = false;
  int fd = open_uncached(path, O_WRONLY | O_CREAT | O_TRUNC, direct);
  if (fd < 0) return -1;
  long n = write_direct_or_bounced(fd, buffer, length, direct);
  if (!direct) drop_cache(fd, true);
  if (close(fd) != 0 && n == long(length)) n = 0;
  return n;
}

int claim_file(const char* path, bool& busy) {
  busy = false;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    busy = errno == EWOULDBLOCK;
    close(fd);
    return -1;
  }
  return fd;
}

void release_claim(int fd) {
  if (fd >= 0) close(fd);
}
