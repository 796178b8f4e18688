#include "crc32.h"

#include <array>
#include <cstdint>

#if Z64_SUMS_X86
#include <immintrin.h>
#endif

namespace {
constexpr uint32_t kPolynomial = 0xEDB88320;  // reflected
constexpr int kSlices = 8;

// Table k advances the register over a byte followed by k zero bytes, so eight bytes are taken
// per step.
constexpr std::array<std::array<uint32_t, 256>, kSlices> make_tables() {
  std::array<std::array<uint32_t, 256>, kSlices> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? kPolynomial ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (int k = 1; k < kSlices; ++k)
    for (uint32_t i = 0; i < 256; ++i) t[std::size_t(k)][i] = t[0][t[std::size_t(k) - 1][i] & 0xFF] ^ (t[std::size_t(k) - 1][i] >> 8);
  return t;
}

constexpr auto kTables = make_tables();

uint32_t le32(const unsigned char* p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The register (not inverted) advanced over the bytes, eight a step.
uint32_t crc_tables(uint32_t c, const unsigned char* data, size_t length) {
  size_t i = 0;
  for (; i + kSlices <= length; i += kSlices) {
    uint32_t low = c ^ le32(data + i), high = le32(data + i + 4);
    c = kTables[7][low & 0xFF] ^ kTables[6][(low >> 8) & 0xFF] ^ kTables[5][(low >> 16) & 0xFF] ^ kTables[4][low >> 24] ^
        kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^ kTables[1][(high >> 16) & 0xFF] ^
        kTables[0][high >> 24];
  }
  for (; i < length; ++i) c = kTables[0][(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c;
}

#if Z64_SUMS_X86
// Folding: a 16-byte block A that lies D bits before the end of the data counts as A * x^D.
// Its first and second eight bytes are each multiplied by x^D (mod the polynomial) times the
// power of x their place adds, which leaves at most 96 bits to add onto the block D bits later.
// The bytes keep the CRC's reflected order, where bit k of a 128-bit block stands for x^(127-k);
// a carry-less product of two reflected 64-bit values stands for x^(126-k), hence the one power
// less in each constant.
constexpr uint64_t kPolynomialFull = 0x104C11DB7;  // x^32 + ..., not reflected

// x^n mod the polynomial, reflected into 64 bits: the coefficient of x^i at bit 63 - i.
constexpr uint64_t x_power_reflected(int n) {
  uint64_t r = 1;
  for (int i = 0; i < n; ++i) {
    r <<= 1;
    if (r & (uint64_t(1) << 32)) r ^= kPolynomialFull;
  }
  uint64_t reflected = 0;
  for (int i = 0; i < 32; ++i)
    if (r & (uint64_t(1) << i)) reflected |= uint64_t(1) << (63 - i);
  return reflected;
}

constexpr int kBlockBits = 128;
constexpr int kLanes = 4;  // four blocks folded side by side, 64 bytes a step
constexpr size_t kBlockBytes = 16;
constexpr size_t kStride = kLanes * kBlockBytes;

// The multipliers of a block's first eight bytes (x^(D+64)) and its second (x^D), one power less.
struct FoldBy {
  uint64_t first, second;
};
constexpr FoldBy fold_by(int distance) { return {x_power_reflected(distance + 63), x_power_reflected(distance - 1)}; }
constexpr FoldBy kFoldStride = fold_by(kLanes * kBlockBits);
constexpr FoldBy kFoldBlock = fold_by(kBlockBits);

__attribute__((target("pclmul,sse2"))) inline __m128i fold(__m128i block, __m128i by) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, by, 0x00), _mm_clmulepi64_si128(block, by, 0x11));
}

__attribute__((target("pclmul,sse2"))) inline __m128i load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The register advanced over the bytes: whole 64-byte steps folded with carry-less
// multiplication, then the folded block and the rest through the tables.
__attribute__((target("pclmul,sse2"))) uint32_t crc_folding(uint32_t c, const unsigned char* data, size_t length) {
  if (length < 2 * kStride) return crc_tables(c, data, length);
  const __m128i by_stride = _mm_set_epi64x(int64_t(kFoldStride.second), int64_t(kFoldStride.first));
  const __m128i by_block = _mm_set_epi64x(int64_t(kFoldBlock.second), int64_t(kFoldBlock.first));
  // The register joins the first four bytes, as the tables would take it.
  __m128i lane[kLanes];
  for (int i = 0; i < kLanes; ++i) lane[i] = load(data + size_t(i) * kBlockBytes);
  lane[0] = _mm_xor_si128(lane[0], _mm_cvtsi32_si128(int(c)));
  size_t at = kStride;
  for (; at + kStride <= length; at += kStride)
    for (int i = 0; i < kLanes; ++i) lane[i] = _mm_xor_si128(fold(lane[i], by_stride), load(data + at + size_t(i) * kBlockBytes));
  __m128i block = lane[0];
  for (int i = 1; i < kLanes; ++i) block = _mm_xor_si128(fold(block, by_block), lane[i]);
  // The remainder of the folded block is its CRC from a zero register.
  alignas(16) unsigned char folded[kBlockBytes];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), block);
  return crc_tables(crc_tables(0, folded, kBlockBytes), data + at, length - at);
}
#endif
}  // namespace

unsigned long crc32_extend(unsigned long crc, const unsigned char* data, size_t length, SumCode code) {
  // A finished CRC carries the final inversion; undo it to go on from the register.
  uint32_t c = ~uint32_t(crc);
#if Z64_SUMS_X86
  bool fast = code == SumCode::kAccelerated || (code == SumCode::kBest && sum_crc32_accelerated());
  if (fast) return ~crc_folding(c, data, length);
#else
  (void)code;
#endif
  return ~crc_tables(c, data, length);
}

unsigned long crc32_update(unsigned long crc, const unsigned char* data, int length) {
  return length <= 0 ? crc : crc32_extend(crc, data, size_t(length));
}

unsigned long crc32_get(const unsigned char* data, int length) { return crc32_update(0, data, length); }
