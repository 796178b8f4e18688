// The demo cartridge passes the boot checksum as the program computes it, with its own header words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "cartridge.h"
#include "demo_boot.h"
#include "n64_verify.h"

namespace {
const N64CicVariant& common_boot_code() {
  const auto* end = n64_cic_variants + n64_cic_variant_count;
  const auto* it = std::find_if(n64_cic_variants, end, [](const N64CicVariant& v) { return !strcmp(v.name, "6102"); });
  EXPECT_NE(it, end);
  return *it;
}

TEST(DemoBoot, HeaderWordsAreTheChecksumOfItsData) {
  const std::vector<uint8_t> rom = z64sim::demo_rom();
  uint32_t words[2] = {};
  ASSERT_TRUE(n64_boot_checksum(rom.data(), rom.size(), common_boot_code(), words));
  EXPECT_EQ(words[0], z64sim::kDemoCrc1);
  EXPECT_EQ(words[1], z64sim::kDemoCrc2);
  // The boot code is made up: no chip's.
  EXPECT_EQ(n64_find_cic(rom.data(), rom.size()), nullptr);
}

TEST(DemoBoot, SealMeetsAnyWordsOverAnyData) {
  // Other data and other targets, checked by the program's own checksum.
  std::vector<uint8_t> rom(z64sim::kBootChecksumEnd);
  uint32_t x = 12345;
  for (uint8_t& b : rom) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
  for (const uint32_t target : {0x00000000u, 0x12345678u, 0xFFFFFFFFu}) {
    const uint32_t wanted[2] = {target, ~target};
    ASSERT_TRUE(z64sim::seal_boot_checksum(rom.data(), wanted));
    uint32_t words[2] = {};
    ASSERT_TRUE(n64_boot_checksum(rom.data(), rom.size(), common_boot_code(), words));
    EXPECT_EQ(words[0], wanted[0]);
    EXPECT_EQ(words[1], wanted[1]);
  }
}
}  // namespace
