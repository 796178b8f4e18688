// Uncached whole-file transfers of odd sizes and alignments, on the disk and on tmpfs (no O_DIRECT there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "usb.h"

namespace {
// The shift and the cut to a byte keep bits 3 to 10 of i * 131 + salt, so the pattern repeats only
// after 2048 bytes. Data misplaced by one 512-byte block therefore does not compare equal.
std::vector<unsigned char> pattern(size_t n, unsigned salt) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 131 + salt) >> 3);
  return v;
}

void round_trip(const std::string& dir) {
  struct Case {
    size_t length, skew, offset;
  };
  // Aligned, unaligned memory, odd lengths, a tail after whole blocks, and more than one bounce piece.
  const Case cases[] = {{4096, 0, 0}, {4096, 1, 0}, {1, 0, 0}, {513, 3, 7}, {8 * 1024 * 1024 + 700, 5, 1000}};
  std::string path = dir + "/z64-io-test.bin";
  for (const Case& c : cases) {
    // The vector is longer by the skew, so that data() + skew still has length bytes behind it
    // while starting at another alignment.
    auto data = pattern(c.length + c.skew, unsigned(c.length));
    ASSERT_EQ(SaveFile(path.c_str(), data.data() + c.skew, unsigned(c.length)), c.length) << dir << " " << c.length;
    ASSERT_EQ(std::filesystem::file_size(path), c.length);

    // What is left after the offset: 513 bytes read from offset 7 give 506. The subtraction is
    // unsigned, hence the guard.
    size_t want = c.length > c.offset ? c.length - c.offset : 0;
    std::vector<unsigned char> back(want + c.skew + 16, 0xEE);
    ASSERT_EQ(LoadFile(path.c_str(), back.data() + c.skew, unsigned(want), unsigned(c.offset)), want);
    ASSERT_TRUE(std::equal(back.begin() + long(c.skew), back.begin() + long(c.skew + want),
                           data.begin() + long(c.skew + c.offset)));
    EXPECT_EQ(back[c.skew + want], 0xEE);  // nothing written past the request
  }
  std::filesystem::remove(path);
}
}  // namespace

TEST(FileIo, RoundTripsOnDisk) { round_trip(std::filesystem::temp_directory_path()); }

TEST(FileIo, RoundTripsOnTmpfs) {
  if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
  round_trip("/dev/shm");
}

TEST(FileIo, ReadPastTheEndAndMissingFiles) {
  std::string path = std::filesystem::temp_directory_path() / "z64-io-short.bin";
  auto data = pattern(100, 1);
  ASSERT_EQ(SaveFile(path.c_str(), data.data(), 100), 100u);
  std::vector<unsigned char> back(2048);
  // 2048 bytes are asked from offset 50 of a 100-byte file; the count is the 50 that exist.
  EXPECT_EQ(LoadFile(path.c_str(), back.data(), 2048, 50), 50u);
  EXPECT_EQ(LoadFile(path.c_str(), back.data(), 2048, 4096), 0u);
  std::filesystem::remove(path);
  // A missing file also gives 0, so the count alone does not tell it from a read past the end.
  EXPECT_EQ(LoadFile(path.c_str(), back.data(), 2048, 0), 0u);
  EXPECT_EQ(SaveFile("/nonexistent-dir/x.bin", data.data(), 100), 0u);
}
