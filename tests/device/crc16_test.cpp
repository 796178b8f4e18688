/*
 * Pins the CRC-16 routine by a known check value, three table entries and its answer for buffers
 * with no byte to cover.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "crc16.h"

TEST(Crc16, CheckValueAndTable) {
  unsigned char text[11] = "123456789";  // the CRC covers all but the last two bytes
  EXPECT_EQ(generate_crc16(text, 11), 0x31C3);
  EXPECT_EQ(crc16_tab[0], 0x0000);
  EXPECT_EQ(crc16_tab[1], 0x1021);
  EXPECT_EQ(crc16_tab[255], 0x1EF0);
}

TEST(Crc16, ShortBuffersGiveZero) {
  unsigned char bytes[3] = {0xFF, 0xFF, 0xFF};
  EXPECT_EQ(generate_crc16(bytes, 2), 0);
  EXPECT_EQ(generate_crc16(bytes, 0), 0);
  // Length 3 leaves one byte covered.
  EXPECT_NE(generate_crc16(bytes, 3), 0);
}
