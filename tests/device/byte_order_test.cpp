// The byte order helpers every command, answer and header field goes through.
#include <gtest/gtest.h>

#include <vector>

#include "byte_order.h"

namespace {
using Bytes = std::vector<uint8_t>;

TEST(ByteOrder, EachWidthLaysOutAndReadsBackItsLowBytes) {
  const uint32_t v = 0x11223344;
  const struct {
    unsigned width;
    Bytes le, be;
    uint32_t back;  // the low width bytes of v
  } cases[] = {
      {2, {0x44, 0x33}, {0x33, 0x44}, 0x3344},
      {3, {0x44, 0x33, 0x22}, {0x22, 0x33, 0x44}, 0x223344},
      {4, {0x44, 0x33, 0x22, 0x11}, {0x11, 0x22, 0x33, 0x44}, 0x11223344},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    Bytes le(c.width + 1, 0xEE), be(c.width + 1, 0xEE);  // the byte after the field stays
    bytes::put_le(le.data(), c.width, v);
    bytes::put_be(be.data(), c.width, v);
    Bytes want_le = c.le, want_be = c.be;
    want_le.push_back(0xEE);
    want_be.push_back(0xEE);
    EXPECT_EQ(le, want_le);
    EXPECT_EQ(be, want_be);
    EXPECT_EQ(bytes::get_le(le.data(), c.width), c.back);
    EXPECT_EQ(bytes::get_be(be.data(), c.width), c.back);
  }
  // The fixed-width forms are the same fields.
  uint8_t b[4];
  bytes::put_le32(b, v);
  EXPECT_EQ(bytes::get_le16(b), 0x3344u);
  EXPECT_EQ(bytes::get_be32(b), 0x44332211u);
  EXPECT_EQ(bytes::get_be16(b + 2), 0x2211u);
}
}  // namespace
