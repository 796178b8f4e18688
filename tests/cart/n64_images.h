// Synthetic N64 images for the dump checks: boot code steered to a chosen CRC-32 by its last four
// bytes, header checksum words computed by the boot chip variant's rule.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "n64_verify.h"

namespace n64test {

using Bytes = std::vector<uint8_t>;

inline const std::array<uint32_t, 256>& crc_table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

// Sets the last four bytes of data[0, n) so that the CRC-32 of the range is target. Every table
// entry has its own top byte, so the register can be walked back from the final value to find
// the four table indices, and the bytes that select them follow going forward.
inline void force_crc32(uint8_t* data, size_t n, uint32_t target) {
  const auto& t = crc_table();
  uint32_t reg = 0xFFFFFFFF;
  for (size_t i = 0; i + 4 < n; ++i) reg = t[(reg ^ data[i]) & 0xFF] ^ (reg >> 8);
  uint8_t index[4];
  uint32_t x = ~target;
  for (int k = 3; k >= 0; --k) {
    int i = 0;
    while ((t[i] >> 24) != (x >> 24)) ++i;
    index[k] = uint8_t(i);
    x = (x ^ t[i]) << 8;
  }
  for (int k = 0; k < 4; ++k) {
    data[n - 4 + k] = uint8_t((reg ^ index[k]) & 0xFF);
    reg = t[index[k]] ^ (reg >> 8);
  }
}

inline uint32_t get_be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline void put_be32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

inline const N64CicVariant& cic(const std::string& name) {
  for (size_t i = 0; i < n64_cic_variant_count; ++i)
    if (name == n64_cic_variants[i].name) return n64_cic_variants[i];
  throw std::invalid_argument(name);
}

// A pseudo-random image of size bytes in cartridge order carrying the variant's boot code CRC and
// header words (when the image is long enough for them).
inline Bytes make_image(const N64CicVariant& v, size_t size, uint32_t salt = 1) {
  Bytes image(size);
  uint32_t state = salt * 2654435761u + 1;
  for (uint8_t& b : image) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = uint8_t(state);
  }
  const uint8_t first_word[] = {0x80, 0x37, 0x12, 0x40};
  memcpy(image.data(), first_word, sizeof first_word);
  force_crc32(image.data() + kN64BootCodeAt, kN64BootCodeEnd - kN64BootCodeAt, v.boot_crc32);
  uint32_t words[2];
  if (n64_boot_checksum(image.data(), image.size(), v, words)) {
    put_be32(&image[kN64HeaderCrc1At], words[0]);
    put_be32(&image[kN64HeaderCrc2At], words[1]);
  }
  return image;
}

// What a dump's check logs for an image in cartridge order, against the built-in known good dumps
// (the tests' $XDG_DATA_HOME holds no DATs), and the verdict line that ends it.
inline N64Verification verification_of(const uint8_t* image, size_t length) {
  const N64DumpDatabase database;
  return n64_verify(image, length, n64_image_hashes(image, length), database);
}
// The lines as a job shows them when no translation is loaded (as in the tests).
inline QString text(const UserText& line) { return QString::fromStdString(line.render()); }
inline QStringList texts(const std::vector<UserText>& lines) {
  QStringList out;
  for (const UserText& line : lines) out << text(line);
  return out;
}
inline QStringList check_lines(const uint8_t* image, size_t length) {
  return texts(n64_verification_lines(verification_of(image, length)));
}
inline QString verdict_line(const uint8_t* image, size_t length) {
  return text(n64_verdict_line(verification_of(image, length)));
}

// A one-rom No-Intro DAT (clrmamepro form) that lists the image, stored in `order`, as `name`.
inline std::string dat_listing(const Bytes& big_endian, const std::string& name, N64ByteOrder order = N64ByteOrder::kBigEndian) {
  Bytes image = big_endian;
  n64_reorder(image.data(), image.size(), order);
  const N64ImageHashes h = n64_image_hashes(image.data(), image.size());
  auto hex = [](const uint8_t* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += "0123456789ABCDEF"[p[i] >> 4], out += "0123456789ABCDEF"[p[i] & 15];
    return out;
  };
  const uint8_t crc[4] = {uint8_t(h.crc32 >> 24), uint8_t(h.crc32 >> 16), uint8_t(h.crc32 >> 8), uint8_t(h.crc32)};
  const char* ext = order == N64ByteOrder::kByteSwapped ? "v64" : order == N64ByteOrder::kWordSwapped ? "n64" : "z64";
  return "clrmamepro ( name \"Nintendo - Nintendo 64\" version \"2027.01.01\" )\n"
         "game (\n\tname \"" + name + "\"\n\trom ( name \"" + name + "." + ext + "\" size " +
         std::to_string(image.size()) + " crc " + hex(crc, 4) + " md5 " + hex(h.md5, 16) + " sha1 " + hex(h.sha1, 20) +
         " )\n)\n";
}

}  // namespace n64test
