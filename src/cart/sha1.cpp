// SHA-1's compression function (FIPS 180-4), portable and with the x86 SHA extensions.
#include <cstdint>
#include <utility>

#include "digest.h"

#if Z64_SUMS_X86
#include <immintrin.h>
#endif

namespace {
constexpr int kRounds = 80;
constexpr uint32_t kConstant[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};

inline uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// One round; the registers take turns as in MD5: round t writes v[-t mod 5], its new a, over
// the e that leaves. The schedule is a ring of sixteen words:
// W[t] = (W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]) <<< 1.
template <int T>
inline void sha1_round(uint32_t* v, uint32_t* w) {
  uint32_t& e = v[(5 * kRounds + 4 - T) % 5];
  const uint32_t a = v[(5 * kRounds - T) % 5];
  uint32_t& b = v[(5 * kRounds + 1 - T) % 5];
  const uint32_t c = v[(5 * kRounds + 2 - T) % 5], d = v[(5 * kRounds + 3 - T) % 5];
  if constexpr (T >= 16) w[T % 16] = rotl(w[(T - 3) % 16] ^ w[(T - 8) % 16] ^ w[(T - 14) % 16] ^ w[T % 16], 1);
  uint32_t f;
  if constexpr (T < 20)
    f = d ^ (b & (c ^ d));  // Ch
  else if constexpr (T >= 40 && T < 60)
    f = (b & c) | (d & (b | c));  // Maj
  else
    f = b ^ c ^ d;  // Parity
  e += rotl(a, 5) + f + kConstant[T / 20] + w[T % 16];
  b = rotl(b, 30);
}

template <int... T>
inline void rounds(uint32_t* v, uint32_t* w, std::integer_sequence<int, T...>) {
  (sha1_round<T>(v, w), ...);
}
}  // namespace

void sha1_compress_portable(uint32_t* state, const uint8_t* blocks, size_t count) {
  for (; count > 0; --count, blocks += Digest::kBlock) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = be32(blocks + 4 * i);
    uint32_t v[5] = {state[0], state[1], state[2], state[3], state[4]};
    rounds(v, w, std::make_integer_sequence<int, kRounds>());
    // After 80 rounds, a multiple of five, every register is back in its place.
    for (int i = 0; i < 5; ++i) state[i] += v[i];
  }
}

#if Z64_SUMS_X86
namespace {
// The SHA extensions take four rounds a step. A register holds a, b, c, d from its high word
// down; e rides in the high word of the message words it is added to; message words are
// big-endian in the same order, W[t] in the high word.
struct Sha1Lanes {
  __m128i abcd, abcd_before, m[4];
};

// Step G (rounds 4G to 4G + 3): the message words of the step (computed from the four before it
// from step 4 on), e from the state four rounds back, four rounds.
template <int G>
__attribute__((target("sha,ssse3"))) inline void sha1_step(Sha1Lanes& s, __m128i e_start) {
  __m128i& w = s.m[G % 4];
  if constexpr (G >= 4)
    w = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w, s.m[(G + 1) % 4]), s.m[(G + 2) % 4]), s.m[(G + 3) % 4]);
  __m128i e_and_w;
  if constexpr (G == 0)
    e_and_w = _mm_add_epi32(e_start, w);
  else
    e_and_w = _mm_sha1nexte_epu32(s.abcd_before, w);
  s.abcd_before = s.abcd;
  s.abcd = _mm_sha1rnds4_epu32(s.abcd, e_and_w, G / 5);
}

template <int... G>
__attribute__((target("sha,ssse3"))) inline void sha1_steps(Sha1Lanes& s, __m128i e_start, std::integer_sequence<int, G...>) {
  (sha1_step<G>(s, e_start), ...);
}
}  // namespace

__attribute__((target("sha,ssse3"))) void sha1_compress_x86(uint32_t* state, const uint8_t* blocks, size_t count) {
  const __m128i big_endian = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  constexpr int kReverseWords = 0x1B;
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), kReverseWords);
  __m128i e = _mm_set_epi32(int(state[4]), 0, 0, 0);
  for (; count > 0; --count, blocks += Digest::kBlock) {
    Sha1Lanes s;
    for (int i = 0; i < 4; ++i)
      s.m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), big_endian);
    s.abcd = abcd;
    s.abcd_before = abcd;
    sha1_steps(s, e, std::make_integer_sequence<int, kRounds / 4>());
    // e after the last step is a four rounds earlier, turned by 30 bits.
    e = _mm_sha1nexte_epu32(s.abcd_before, e);
    abcd = _mm_add_epi32(abcd, s.abcd);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, kReverseWords));
  state[4] = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(e, 0xFF)));  // the high word
}
#endif
