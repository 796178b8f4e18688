// MD5's compression function (RFC 1321). Its steps form one chain, so the whole speed is in
// keeping that chain short: the 64 steps are unrolled and whatever a step can compute before the
// previous one ends (message word, constant, the parts of the round function without b) is added
// first.
#include <cstdint>
#include <utility>

#include "digest.h"

namespace {
constexpr int kSteps = 64;

// T[i] is the integer part of 2^32 * |sin(i + 1)|.
constexpr uint32_t kSine[kSteps] = {
0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The message word each step takes: k, 5k + 1, 3k + 5 and 7k (mod 16) in the four rounds.
constexpr int word_of(int step) {
  const int k = step % 16;
  const int start[4] = {0, 1, 5, 0}, stride[4] = {1, 5, 3, 7};
  return (start[step / 16] + stride[step / 16] * k) % 16;
}

inline uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline uint32_t le32(const uint8_t* p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One step. The registers take turns: step i writes v[-i mod 4], the a of that step.
template <int I>
inline void step(uint32_t* v, const uint32_t* x) {
  uint32_t& a = v[(kSteps - I) & 3];
  const uint32_t b = v[(kSteps + 1 - I) & 3], c = v[(kSteps + 2 - I) & 3], d = v[(kSteps + 3 - I) & 3];
  uint32_t sum = a + x[word_of(I)] + kSine[I];
  if constexpr (I < 16) {
    sum += d ^ (b & (c ^ d));  // F = (b & c) | (~b & d)
  } else if constexpr (I < 32) {
    sum += (c & ~d) + (b & d);  // G = (b & d) | (c & ~d): the parts never share a bit
  } else if constexpr (I < 48) {
    sum += b ^ (c ^ d);  // H
  } else {
    sum += c ^ (b | ~d);  // I
  }
  a = b + rotl(sum, kShift[I / 16][I % 4]);
}

template <int... I>
inline void steps(uint32_t* v, const uint32_t* x, std::integer_sequence<int, I...>) {
  (step<I>(v, x), ...);
}
}  // namespace

void md5_compress(uint32_t* state, const uint8_t* blocks, size_t count) {
  for (; count > 0; --count, blocks += Digest::kBlock) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = le32(blocks + 4 * i);
    uint32_t v[4] = {state[0], state[1], state[2], state[3]};
    steps(v, x, std::make_integer_sequence<int, kSteps>());
    for (int i = 0; i < 4; ++i) state[i] += v[i];
  }
}
