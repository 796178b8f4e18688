// Numbers in byte buffers: little-endian (command sectors, answers) and big-endian (N64 header words),
// two to four bytes wide. The one place the program packs and unpacks them.
#pragma once
#include <cstdint>

namespace bytes {

// The low width bytes of v, least significant first.
inline void put_le(uint8_t* p, unsigned width, uint32_t v) {
  for (unsigned i = 0; i < width; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline uint32_t get_le(const uint8_t* p, unsigned width) {
  uint32_t v = 0;
  for (unsigned i = width; i-- > 0;) v = v << 8 | p[i];
  return v;
}
// The low width bytes of v, most significant first.
inline void put_be(uint8_t* p, unsigned width, uint32_t v) {
  for (unsigned i = 0; i < width; ++i) p[width - 1 - i] = uint8_t(v >> (8 * i));
}
inline uint32_t get_be(const uint8_t* p, unsigned width) {
  uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) v = v << 8 | p[i];
  return v;
}

inline void put_le16(uint8_t* p, uint32_t v) { put_le(p, 2, v); }
inline void put_le32(uint8_t* p, uint32_t v) { put_le(p, 4, v); }
inline uint32_t get_le16(const uint8_t* p) { return get_le(p, 2); }
inline uint32_t get_le32(const uint8_t* p) { return get_le(p, 4); }
inline void put_be32(uint8_t* p, uint32_t v) { put_be(p, 4, v); }
inline uint32_t get_be16(const uint8_t* p) { return get_be(p, 2); }
inline uint32_t get_be32(const uint8_t* p) { return get_be(p, 4); }

}  // namespace bytes
