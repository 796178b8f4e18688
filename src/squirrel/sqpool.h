// Small blocks for what the collector frees by the thousand (tables, arrays, their nodes and elements).
// A freed block waits on the list of its size class and serves the next request of that class, instead of
// going back to the C library, whose own caches keep only a few blocks of each size: freeing thousands at
// once took its slow path for most of them. The blocks kept are bounded, so a program that frees a large
// heap gives most of it back. Under AddressSanitizer every block goes straight to the C library, so reads
// after a free are still caught.
#pragma once

#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define SQ_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SQ_POOL_OFF 1
#endif
#endif

class SQPool {
  public:
    static constexpr size_t kGrain = 16, kLargest = 256;
    static constexpr size_t kKeep = size_t(16) << 20; // bytes kept on the lists at most

    SQPool() = default;
    SQPool(const SQPool &) = delete;
    SQPool &operator=(const SQPool &) = delete;
    ~SQPool() {
        for (Block *&head : lists_)
            while (Block *b = head) {
                head = b->next;
                ::operator delete(b);
            }
    }
    static bool pooled(size_t n) { return n <= kLargest; }

    // A block of n bytes (any n); give it back with release and the same n.
    void *alloc(size_t n) {
#ifndef SQ_POOL_OFF
        if (pooled(n)) {
            size_t k = cls(n);
            if (Block *b = lists_[k]) {
                lists_[k] = b->next;
                kept_ -= (k + 1) * kGrain;
                return b;
            }
            return ::operator new((k + 1) * kGrain);
        }
#endif
        return ::operator new(n);
    }
    void release(void *p, size_t n) {
#ifndef SQ_POOL_OFF
        if (pooled(n)) {
            size_t k = cls(n), bytes = (k + 1) * kGrain;
            if (kept_ + bytes <= kKeep) {
                Block *b = static_cast<Block *>(p);
                b->next = lists_[k];
                lists_[k] = b;
                kept_ += bytes;
                return;
            }
        }
#else
        (void)n;
#endif
        ::operator delete(p);
    }

  private:
    struct Block {
        Block *next;
    };
    static size_t cls(size_t n) { return n ? (n - 1) / kGrain : 0; }
    Block *lists_[kLargest / kGrain] = {};
    size_t kept_ = 0;
};
