// The lookup of known good N64 dumps by MD5, and the generated table it searches.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

#include "n64_good_dumps.h"

namespace {

// "20B854B2..." -> the 16 bytes.
struct Md5 {
  uint8_t bytes[16];
  explicit Md5(const char* hex) {
    for (int i = 0; i < 16; ++i) bytes[i] = uint8_t(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
  }
};

const char* name_of(const N64GoodDump* table, size_t count, const char* hex) {
  const N64GoodDump* found = n64_find_good_dump(table, count, Md5(hex).bytes);
  return found ? found->name : nullptr;
}

TEST(N64GoodDumps, FindsEveryEntryOfASmallTableAndNothingElse) {
  const N64GoodDump table[] = {
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}, "first"},
      {{0x20, 0xB8, 0x54, 0xB2, 0x39, 0x20, 0x3B, 0xAF, 0x6C, 0x96, 0x1B, 0x85, 0x0A, 0x4A, 0x51, 0xA2}, "middle"},
      {{0x20, 0xB8, 0x54, 0xB2, 0x39, 0x20, 0x3B, 0xAF, 0x6C, 0x96, 0x1B, 0x85, 0x0A, 0x4A, 0x51, 0xA3}, "next"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "last"},
  };
  const size_t count = std::size(table);
  const struct {
    const char* md5;
    const char* name;  // nullptr: not in the table
  } cases[] = {
      {"00000000000000000000000000000001", "first"},
      {"20B854B239203BAF6C961B850A4A51A2", "middle"},
      {"20B854B239203BAF6C961B850A4A51A3", "next"},
      {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "last"},
      {"00000000000000000000000000000000", nullptr},  // before the first entry
      {"20B854B239203BAF6C961B850A4A51A1", nullptr},  // differs from an entry in the last byte
      {"A0B854B239203BAF6C961B850A4A51A2", nullptr},  // ... in the first byte
      {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFE", nullptr},  // just before the last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.md5);
    const char* found = name_of(table, count, c.md5);
    if (c.name)
      EXPECT_STREQ(found, c.name);
    else
      EXPECT_EQ(found, nullptr);
  }
  EXPECT_STREQ(name_of(table, 1, "00000000000000000000000000000001"), "first");
  EXPECT_EQ(name_of(table, 1, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"), nullptr);  // outside the count
  EXPECT_EQ(name_of(table, 0, "00000000000000000000000000000001"), nullptr);
}

TEST(N64GoodDumps, GeneratedTableIsSortedAndNamed) {
  ASSERT_GT(n64_good_dump_count, 1000u);
  for (size_t i = 0; i < n64_good_dump_count; ++i) {
    ASSERT_NE(n64_good_dumps[i].name, nullptr);
    EXPECT_NE(n64_good_dumps[i].name[0], '\0');
    if (i > 0) {
      // Strictly ascending: a binary search needs the order, and one MD5 is one image.
      EXPECT_LT(std::memcmp(n64_good_dumps[i - 1].md5, n64_good_dumps[i].md5, 16), 0)
          << n64_good_dumps[i].name;
    }
  }
}

TEST(N64GoodDumps, GeneratedTableHoldsGoodDumpsOnly) {
  const struct {
    const char* md5;
    const char* name;  // nullptr: a bad or hacked image, not in the table
  } cases[] = {
      {"20B854B239203BAF6C961B850A4A51A2", "Super Mario 64 (U) [!]"},
      {"70C525880240C1E838B8B1BE35666C3B", "GoldenEye 007 (U) [!]"},
      {"5BD1FE107BF8106B2AB6650ABECD54D6", "Legend of Zelda, The - Ocarina of Time (U) (V1.0) [!]"},
      {"9C6CF9D3CB5852439DE4EF4A399253B9", "Mini Racers (U) (Prototype)"},  // unmarked: kept
      {"933C474FC970A0E7D659F32334DB6475", nullptr},  // Super Mario 64 (U) [b1]
      {"FF5A05FFDE29707C15D89E807ED66B81", nullptr},  // Super Mario 64 (U) (No Cap Hack)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.md5);
    const char* found = name_of(n64_good_dumps, n64_good_dump_count, c.md5);
    if (c.name)
      EXPECT_STREQ(found, c.name);
    else
      EXPECT_EQ(found, nullptr);
  }
}

}  // namespace
