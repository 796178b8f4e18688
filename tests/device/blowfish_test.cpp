// The cipher against the published vectors, stored the way the device lays out a block.
#include "blowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<unsigned char> unhex(const std::string& s) {
  std::vector<unsigned char> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoul(s.substr(i, 2), nullptr, 16)));
  return out;
}

// A published block (big-endian halves) in the device layout: each half's four bytes reversed.
std::vector<unsigned char> device_block(const std::string& hex) {
  std::vector<unsigned char> b = unhex(hex);
  std::swap(b[0], b[3]);
  std::swap(b[1], b[2]);
  std::swap(b[4], b[7]);
  std::swap(b[5], b[6]);
  return b;
}

struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};

// From the standard set: full 8-byte keys, then keys shorter than a subkey word (cycled) and longer.
const Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
    {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
    {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
    {"F0E1D2C3B4A5968778", "FEDCBA9876543210", "15750E7A4F4EC577"},
};

TEST(Blowfish, PublishedVectorsInDeviceLayout) {
  for (const Vector& v : kVectors) {
    SCOPED_TRACE(v.key);
    std::vector<unsigned char> key = unhex(v.key);
    bf_init(key.data(), int(key.size()));
    std::vector<unsigned char> block = device_block(v.plain);
    bf_crypt_data(block.data(), 8);
    EXPECT_EQ(block, device_block(v.cipher));
    bf_decrypt_data(block.data(), 8);
    EXPECT_EQ(block, device_block(v.plain));
  }
}

TEST(Blowfish, BlockFunctionsWorkOnBigEndianHalves) {
  BLOWFISH_CTX c;
  unsigned char key[8] = {};
  Blowfish_Init(&c, key, 8);
  unsigned long l = 0, r = 0;
  Blowfish_Encrypt(&c, &l, &r);
  EXPECT_EQ(l, 0x4EF99745ul);
  EXPECT_EQ(r, 0x6198DD78ul);
  Blowfish_Decrypt(&c, &l, &r);
  EXPECT_EQ(l, 0ul);
  EXPECT_EQ(r, 0ul);
}

TEST(Blowfish, DeviceKeyIsTheFirstEightBytes) {
  // A 16-byte serial answer: only the first 8 bytes key the schedule.
  unsigned char serial[16] = {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10, 1, 2, 3, 4, 5, 6, 7, 8};
  bf_init(serial);
  std::vector<unsigned char> block = device_block("0123456789ABCDEF");
  bf_crypt_data(block.data(), 8);
  EXPECT_EQ(block, device_block("0ACEAB0FC6A0A28D"));
  // Keying again with the same serial gives the same schedule.
  BLOWFISH_CTX first = ctx;
  bf_init(serial);
  EXPECT_EQ(memcmp(&first, &ctx, sizeof ctx), 0);
}

TEST(Blowfish, BufferFunctionsTouchOnlyWholeBlocksInsideTheBuffer) {
  unsigned char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  bf_init(key);
  // Guard bytes around a 21-byte buffer: two whole blocks and a 5-byte tail.
  unsigned char area[4 + 21 + 4];
  for (unsigned i = 0; i < sizeof area; ++i) area[i] = static_cast<unsigned char>(i * 7);
  unsigned char before[sizeof area];
  memcpy(before, area, sizeof area);

  bf_crypt_data(area + 4, 21);
  EXPECT_EQ(memcmp(area, before, 4), 0);
  EXPECT_NE(memcmp(area + 4, before + 4, 8), 0);
  EXPECT_NE(memcmp(area + 12, before + 12, 8), 0);
  EXPECT_EQ(memcmp(area + 20, before + 20, 5 + 4), 0) << "the tail and the guard stay";

  // Electronic codebook: a block enciphers alone the same as inside the buffer.
  unsigned char single[8];
  memcpy(single, before + 12, 8);
  bf_crypt_data(single, 8);
  EXPECT_EQ(memcmp(single, area + 12, 8), 0);

  bf_decrypt_data(area + 4, 21);
  EXPECT_EQ(memcmp(area, before, sizeof area), 0);

  for (int length : {0, -8}) {
    bf_crypt_data(area + 4, length);
    EXPECT_EQ(memcmp(area, before, sizeof area), 0) << length;
  }
}
}  // namespace
