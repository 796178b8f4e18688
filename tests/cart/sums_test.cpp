// CRC-32, MD5 and SHA-1: the published check values, and agreement with Qt's hashes and a bit-by-bit
// CRC over random data of awkward lengths, alignments and piece sizes, fed whole or in pieces.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <random>
#include <string>
#include <vector>

#include "crc32.h"
#include "digest.h"

namespace {

// Gives lowercase hex, the form of the literals in the table below and of qt_digest(), so digests
// compare as strings and a failure prints readably.
std::string hex(const uint8_t* bytes, size_t length) {
  return QByteArray(reinterpret_cast<const char*>(bytes), int(length)).toHex().toStdString();
}

// The digest of the bytes fed in pieces of the given sizes, in turn (the last repeats).
std::string digest(DigestKind kind, const uint8_t* data, size_t length, const std::vector<size_t>& pieces) {
  Digest d(kind);
  // With length 0 the loop body never runs, so the empty message is finished without a single
  // update().
  for (size_t at = 0, i = 0; at < length; ++i) {
    // Once the list runs out, its last size is used again. Pieces {7, 130, 55, 1000} over 193
    // bytes give 7, 130, 55 and then the 1 byte left. The list must not be empty, and its last
    // size must not be 0, or the loop would never advance.
    size_t n = std::min(length - at, pieces[std::min(i, pieces.size() - 1)]);
    d.update(data + at, n);
    at += n;
  }
  // The buffer has room for the longer SHA-1 digest; for MD5 only the first kMd5Size bytes are
  // written out as hex.
  uint8_t out[Digest::kSha1Size];
  d.finish(out);
  return hex(out, kind == DigestKind::kMd5 ? Digest::kMd5Size : Digest::kSha1Size);
}

// The reference digest, taken over the whole range in one call whatever pieces digest() is fed.
std::string qt_digest(QCryptographicHash::Algorithm algorithm, const uint8_t* data, size_t length) {
  return QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(data), int(length)), algorithm).toHex().toStdString();
}

// The reflected CRC-32 worked out one bit at a time without a table, slow but simple enough to
// serve as the reference. No bytes give ~0xFFFFFFFF = 0, which is also the value the running CRCs
// below start from.
uint32_t crc_bit_by_bit(const uint8_t* data, size_t length) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < length; ++i) {
    c ^= data[i];
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
  }
  return ~c;
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(Sums, PublishedCheckValues) {
  // A million bytes are exactly 15625 blocks of 64, so the padding falls into a block of its own.
  const std::string million_a(1000000, 'a');
  const struct {
    std::string text, md5, sha1;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"a", "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
       "761c457bf73b14d27e9e9265c46f4b4dda11f940"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a", "50abf5706a150990a08b2c5ea40fa0e585554732"},
      {million_a, "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    // A piece one byte longer than the text makes min() take all of it in a single update().
    EXPECT_EQ(digest(DigestKind::kMd5, bytes(c.text), c.text.size(), {c.text.size() + 1}), c.md5);
    EXPECT_EQ(digest(DigestKind::kSha1, bytes(c.text), c.text.size(), {c.text.size() + 1}), c.sha1);
  }
  EXPECT_EQ(crc32_extend(0, bytes("123456789"), 9), 0xCBF43926ul);
  EXPECT_EQ(crc32_get(bytes("123456789"), 9), 0xCBF43926ul);
  // The long text has no literal CRC here, so the bit-by-bit value stands in as the expected one.
  const uint32_t million_crc = crc_bit_by_bit(bytes(million_a), million_a.size());
  EXPECT_EQ(crc32_extend(0, bytes(million_a), million_a.size()), million_crc);
  EXPECT_EQ(crc32_get(bytes(million_a), int(million_a.size())), million_crc);
}

TEST(Sums, AgreeWithTheReferencesOverAwkwardLengthsAlignmentsAndPieces) {
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  std::mt19937 random(16);
  // The 64 spare bytes cover the shifted starts: 1 << 20 bytes from offset 7 end at 1048583,
  // within the 1048640 held.
  std::vector<uint8_t> buffer((1 << 20) + 64);
  for (uint8_t& b : buffer) b = uint8_t(random());
  // Around the 64-byte block and its 56-byte padding limit, the CRC's many-bytes steps, and large.
  const size_t lengths[] = {0, 1, 3, 15, 16, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 191, 192, 193, 1000, 4109, 1 << 20};
  const size_t starts[] = {0, 1, 7};
  // Whole; one byte at a time first; pieces that cross block boundaries unevenly.
  const std::vector<size_t> feeds[] = {{SIZE_MAX}, {1, 1, 1, 61, 64, 4096}, {7, 130, 55, 1000}};
  for (size_t length : lengths) {
    for (size_t start : starts) {
      SCOPED_TRACE("length " + std::to_string(length) + " from " + std::to_string(start));
      const uint8_t* p = buffer.data() + start;
      // The references are worked out once per range, outside the loop over feeds, because the way
      // the bytes are cut must not change the result.
      const std::string md5 = qt_digest(QCryptographicHash::Md5, p, length);
      const std::string sha1 = qt_digest(QCryptographicHash::Sha1, p, length);
      const uint32_t crc = crc_bit_by_bit(p, length);
      // In the second feed 1 + 1 + 1 + 61 fills one block exactly before a whole block of 64
      // follows; the third has its cuts at 7, 137 and 192.
      for (const auto& feed : feeds) {
        EXPECT_EQ(digest(DigestKind::kMd5, p, length, feed), md5);
        EXPECT_EQ(digest(DigestKind::kSha1, p, length, feed), sha1);
        // Each call takes the value the last one returned, starting from 0. At length 0 both stay
        // 0, which is what crc_bit_by_bit() gives for no bytes.
        unsigned long extended = 0, updated = 0;
        for (size_t at = 0, i = 0; at < length; ++i) {
          size_t n = std::min(length - at, feed[std::min(i, feed.size() - 1)]);
          extended = crc32_extend(extended, p + at, n);
          updated = crc32_update(updated, p + at, int(n));
          at += n;
        }
        // Both running values are unsigned long, so where that type has 64 bits this also requires
        // the upper half to be zero.
        EXPECT_EQ(extended, crc);
        EXPECT_EQ(updated, crc);
      }
    }
  }
}

}  // namespace
