#include "demo_boot.h"

#include <cstring>
#include <initializer_list>

#include "byte_order.h"

namespace z64sim {

namespace {
// The boot code's six running sums start at its seed.
constexpr uint32_t kSeed = 0xF8CA4DDC;
// Zero words the seal spends: the more, the fewer choices it tries before one fits.
constexpr uint32_t kZeroWords = 0x10000;
constexpr size_t kSealWords = kZeroWords + 3;  // the zeros, the word between them, the pair
constexpr size_t kWords = (kBootChecksumEnd - kBootChecksumAt) / 4;

uint32_t rotl(uint32_t v, uint32_t n) {
  n &= 31;
  return n ? (v << n) | (v >> (32 - n)) : v;
}

struct Sums {
  uint32_t t1 = kSeed, t2 = kSeed, t3 = kSeed, t4 = kSeed, t5 = kSeed, t6 = kSeed;

  void add(uint32_t d) {
    if (t6 + d < t6) ++t4;
    t6 += d;
    t3 ^= d;
    const uint32_t r = rotl(d, d);
    t5 += r;
    t2 ^= (t2 > d) ? r : (t6 ^ d);
    t1 += t5 ^ d;
  }
  // n zero words: only t1 moves, by t5 each (t2 must not be 0, or the first would move it).
  void add_zeros(uint32_t n) { t1 += n * t5; }
  uint32_t word0() const { return t6 ^ t4 ^ t3; }
  uint32_t word1() const { return t5 ^ t2 ^ t1; }
};

// The inverse of an odd number modulo 2^32 (Newton's iteration doubles the good bits).
uint32_t inverse(uint32_t odd) {
  uint32_t x = odd;
  for (int i = 0; i < 5; ++i) x *= 2 - odd * x;
  return x;
}

// A word u that, added twice, makes word0 the target: twice u leaves t3 as it was and adds 2u to
// t6, so only the carries into t4 (0, 1 or 2) are unknown.
bool pair_for(const Sums& s, uint32_t target, uint32_t& u) {
  for (uint32_t carries = 0; carries <= 2; ++carries) {
    const uint32_t twice = (target ^ s.t3 ^ (s.t4 + carries)) - s.t6;
    if (twice & 1) continue;
    for (uint32_t candidate : {twice / 2, twice / 2 + 0x80000000u}) {
      Sums t = s;
      t.add(candidate);
      t.add(candidate);
      if (t.word0() == target) {
        u = candidate;
        return true;
      }
    }
  }
  return false;
}
}  // namespace

// The seal is [k zeros][b][kZeroWords - k zeros][u][u] at the end of the megabyte. Zero words
// move t1 alone, so b fixes t5 for the second run, u fixes word0, and k, the split of the zeros,
// moves t1 by k times the step b added to t5: word1 is met by solving for k.
bool seal_boot_checksum(uint8_t* rom, const uint32_t words[2]) {
  Sums before;
  const size_t seal_at = kBootChecksumAt + 4 * (kWords - kSealWords);
  for (size_t i = kBootChecksumAt; i < seal_at; i += 4) before.add(bytes::get_be32(rom + i));
  if (before.t2 == 0) return false;
  for (uint32_t b = 1; b != 0; ++b) {
    Sums s = before;
    s.add(b);
    const uint32_t step = s.t5 - before.t5;  // what b added to t5
    uint32_t u = 0;
    if (!(step & 1) || s.t2 == 0 || !pair_for(s, words[0], u)) continue;
    // With k = 0: every zero after b.
    s.add_zeros(kZeroWords);
    s.add(u);
    s.add(u);
    // Moving k zeros before b changes t1 by k * (before.t5 - s5) = -k * step.
    const uint32_t k = (s.t1 - (words[1] ^ s.t5 ^ s.t2)) * inverse(step);
    if (k > kZeroWords) continue;
    uint8_t* p = rom + seal_at;
    memset(p, 0, 4 * kSealWords);
    bytes::put_be32(p + 4 * size_t(k), b);
    bytes::put_be32(p + 4 * (kSealWords - 2), u);
    bytes::put_be32(p + 4 * (kSealWords - 1), u);
    return true;
  }
  return false;
}

}  // namespace z64sim
