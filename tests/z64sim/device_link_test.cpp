// The device link against a mounted z64sim: discovery, command sectors and reads, end to end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sector.h"
#include "sim_fixture.h"
#include "usb.h"

namespace {

using z64test::SimFixture;

constexpr uint32_t kRomBase = 0x10000000;
constexpr uint32_t kSramBase = 0x08000000;
constexpr unsigned kBlockData = 500;  // data bytes the host puts into one block-write sector

std::vector<uint8_t> n64_sector(uint8_t op, uint32_t address = 0, const std::vector<uint8_t>& data = {}) {
  std::vector<uint8_t> s(sector::kSize, 0);
  s[sector::kGroup] = sector::kGroupN64;
  s[sector::kOp] = op;
  sector::put_le32(&s[3], address);
  sector::put_le16(&s[7], uint32_t(data.size()));
  std::copy(data.begin(), data.end(), s.begin() + 9);
  return s;
}

bool send(std::vector<uint8_t> batch) { return send_cmd(batch.data(), unsigned(batch.size())) == batch.size(); }

std::vector<uint8_t> read_rom(unsigned length) {
  std::vector<uint8_t> out(length);
  EXPECT_EQ(usb_read_rom(0, out.data(), length), length);
  return out;
}

std::vector<uint8_t> slice(const std::vector<uint8_t>& v, size_t at, size_t n) {
  return std::vector<uint8_t>(v.begin() + at, v.begin() + at + n);
}

class DeviceLink : public SimFixture {
 protected:
  std::vector<std::string> sim_args() const override { return {"--demo", "--label", "Z64SIM TEST FW"}; }
  void SetUp() override {
    SimFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(usb_open_port("c:"));
    ASSERT_TRUE(send(n64_sector(sector::kOpInit)));
  }
};

TEST_F(DeviceLink, DiscoveryFindsTheVolumeAndItsFirmwareText) {
  char driver[20], version[20], label[20];
  usb_get_driver(driver);
  usb_get_version(version);
  usb_get_label(label);
  EXPECT_EQ(std::string(driver), sim_.volume());
  EXPECT_STREQ(version, "Z64SIM TEST FW");
  EXPECT_STREQ(label, "Z64");
}

TEST_F(DeviceLink, SetAddressThenReadReturnsTheImageBytes) {
  std::vector<uint8_t> rom = z64test::demo_rom();
  for (uint32_t offset : {0u, 0x1000u, 0x00FFE000u}) {
    SCOPED_TRACE(offset);
    ASSERT_TRUE(send(n64_sector(0x02, kRomBase + offset)));
    EXPECT_EQ(read_rom(8192), slice(rom, offset, 8192));
  }
}

TEST_F(DeviceLink, SuccessiveReadsContinueOneAnother) {
  std::vector<uint8_t> rom = z64test::demo_rom();
  // init alone puts the position at the first ROM byte.
  EXPECT_EQ(read_rom(4096), slice(rom, 0, 4096));
  EXPECT_EQ(read_rom(1024), slice(rom, 4096, 1024));
}

TEST_F(DeviceLink, ReadAtSramStartsAtTheBeginningOfSram) {
  ASSERT_TRUE(send(n64_sector(0x02, kSramBase)));
  EXPECT_EQ(read_rom(32768), z64test::demo_save());
}

TEST_F(DeviceLink, WordWriteChangesSramExactly) {
  std::vector<uint8_t> expect = z64test::demo_save();
  // Two word writes in one batch; the data bytes go to consecutive addresses in sector order.
  std::vector<uint8_t> batch = n64_sector(0x04, kSramBase + 0x10, {0x34, 0x12});
  std::vector<uint8_t> second = n64_sector(0x04, kSramBase + 0x7FFE, {0xCD, 0xAB});
  batch.insert(batch.end(), second.begin(), second.end());
  ASSERT_TRUE(send(batch));
  expect[0x10] = 0x34, expect[0x11] = 0x12, expect[0x7FFE] = 0xCD, expect[0x7FFF] = 0xAB;
  ASSERT_TRUE(send(n64_sector(0x02, kSramBase)));
  EXPECT_EQ(read_rom(32768), expect);
}

TEST_F(DeviceLink, BlockWriteChangesSramExactly) {
  std::vector<uint8_t> expect = z64test::demo_save();
  std::vector<uint8_t> block(1200);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 1);
  // The host's block framing: up to 500 data bytes per sector, the address advancing by the count.
  std::vector<uint8_t> batch;
  for (size_t at = 0; at < block.size(); at += kBlockData) {
    size_t n = std::min<size_t>(kBlockData, block.size() - at);
    std::vector<uint8_t> s = n64_sector(0x04, kSramBase + 0x100 + uint32_t(at), slice(block, at, n));
    batch.insert(batch.end(), s.begin(), s.end());
  }
  ASSERT_TRUE(send(batch));
  std::copy(block.begin(), block.end(), expect.begin() + 0x100);
  ASSERT_TRUE(send(n64_sector(0x02, kSramBase)));
  EXPECT_EQ(read_rom(32768), expect);
}

TEST_F(DeviceLink, ShortReadOfTheAnswerAreaGoesThroughAFullBlock) {
  std::vector<uint8_t> serial_cmd(sector::kSize, 0);
  serial_cmd[sector::kGroup] = sector::kGroupSystem;
  serial_cmd[sector::kOp] = 0x04;
  ASSERT_TRUE(send(serial_cmd));
  uint8_t serial[8] = {};
  EXPECT_EQ(usb_read_dmp(0, serial, sizeof serial), 1024u);
  const uint8_t expect[8] = {0x5A, 0x36, 0x34, 0x53, 0x49, 0x4D, 0x00, 0x01};
  EXPECT_EQ(memcmp(serial, expect, 8), 0);
}

}  // namespace
