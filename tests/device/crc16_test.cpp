#include <gtest/gtest.h>

#include <cstring>

#include "crc16.h"

TEST(Crc16, CheckValue) {
  unsigned char text[11] = "123456789";  // the CRC covers all but the last two bytes
  EXPECT_EQ(generate_crc16(text, 11), 0x31C3);
}

// The host and the simulator share the table, so a wrong entry would pass every other test: each
// of the 256 entries is recomputed here, i in the high byte shifted through eight polynomial steps.
TEST(Crc16, EveryTableEntryFollowsThePolynomial) {
  for (unsigned i = 0; i < 256; ++i) {
    unsigned reg = i << 8;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x8000) ? (reg << 1) ^ 0x1021 : reg << 1;
    EXPECT_EQ(crc16_tab[i], reg & 0xFFFF) << "entry " << i;
  }
}

TEST(Crc16, ShortBuffersGiveZero) {
  unsigned char bytes[3] = {0xFF, 0xFF, 0xFF};
  EXPECT_EQ(generate_crc16(bytes, 2), 0);
  EXPECT_EQ(generate_crc16(bytes, 0), 0);
  // Length 3 leaves one byte covered.
  EXPECT_NE(generate_crc16(bytes, 3), 0);
}
