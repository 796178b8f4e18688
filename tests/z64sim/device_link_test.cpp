// The device link and the N64 bus operations against a mounted z64sim, end to end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "n64_bus.h"
#include "sector.h"
#include "sim_fixture.h"
#include "sys_protocol.h"
#include "usb.h"

namespace {

using Bytes = std::vector<uint8_t>;
using z64test::SimFixture;

constexpr uint32_t kSaveSize = 32768;

Bytes slice(const Bytes& v, size_t at, size_t n) { return Bytes(v.begin() + at, v.begin() + at + n); }

// A wrong count is recorded without ending the test. The vector starts zeroed and is returned
// anyway, so the caller's comparison still runs.
Bytes cpu_read(int address, size_t length) {
  Bytes out(length);
  EXPECT_EQ(f_n64_read(address, out.data(), int(length)), int(length));
  return out;
}

class DeviceLink : public SimFixture {
 protected:
  // This text comes back through usb_get_version, not usb_get_label, which answers "Z64" in the
  // discovery test.
  std::vector<std::string> sim_args() const override { return {"--demo", "--label", "Z64SIM TEST FW"}; }
  void SetUp() override {
    SimFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the port is opened.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(usb_open_port("c:"));
    ASSERT_EQ(f_n64_init(), int(sector::kSize));
  }
  // The expected ROM and save contents. Tests that write change a copy of save_ and compare the
  // whole save, so a stray write anywhere in it shows.
  const Bytes rom_ = z64test::demo_rom();
  const Bytes save_ = z64test::demo_save();
};

TEST_F(DeviceLink, DiscoveryFindsTheVolumeAndItsFirmwareText) {
  char driver[kPathSize], version[20], label[20];
  usb_get_driver(driver);
  usb_get_version(version);
  usb_get_label(label);
  EXPECT_EQ(std::string(driver), sim_.volume());
  EXPECT_STREQ(version, "Z64SIM TEST FW");
  EXPECT_STREQ(label, "Z64");
}

TEST_F(DeviceLink, SetAddressThenReadReturnsTheImageBytes) {
  // The start, an offset inside, and the last 8192 bytes: 0x00FFE000 + 0x2000 = 0x01000000, the 16
  // MiB end of the image.
  for (uint32_t offset : {0u, 0x1000u, 0x00FFE000u}) {
    SCOPED_TRACE(offset);
    ASSERT_EQ(f_n64_setaddr(int(kN64RomStart + offset)), int(sector::kSize));
    EXPECT_TRUE(cpu_read(kN64RomStart, 8192) == slice(rom_, offset, 8192));
  }
}

TEST_F(DeviceLink, AJobReadsTheWholeRomWithoutPositioning) {
  // After init, reads continue one another from the first ROM byte, as a dump job relies on.
  Bytes dump = cpu_read(0, 12u << 20);
  // The address is 0 again, yet this read must go on at 12 MiB, where the one before stopped.
  Bytes rest = cpu_read(0, 4u << 20);
  dump.insert(dump.end(), rest.begin(), rest.end());
  EXPECT_TRUE(dump == rom_);
}

TEST_F(DeviceLink, ReadAtSramStartsAtTheBeginningOfSram) {
  cpu_read(kN64RomStart, 4096);  // the read position is somewhere in the ROM
  // The save's start address repositions by itself: without that, this read would go on 4096 bytes
  // into the ROM.
  EXPECT_TRUE(cpu_read(kN64SaveStart, kSaveSize) == save_);
  // Any other save address continues from the read position.
  cpu_read(kN64SaveStart, 1024);
  // The 1024 bytes just read leave the position at 1024, which is also where 0x400 points, so the
  // expected slice starts there.
  EXPECT_TRUE(cpu_read(kN64SaveStart + 0x400, 1024) == slice(save_, 1024, 1024));
}

TEST_F(DeviceLink, WordWriteChangesSramExactly) {
  // The second address is the last word of the 32768-byte save, so a write running past its word
  // or wrapping round would show.
  int addresses[] = {kN64SaveStart + 0x10, kN64SaveStart + 0x7FFE};
  int values[] = {0x1234, 0xABCD};
  // Each word travels in a sector of its own, so two words count as two sectors.
  ASSERT_EQ(f_n64_write(addresses, values, 2), int(2 * sector::kSize));
  Bytes expect = save_;
  // The word travels low byte first and lands at consecutive addresses in that order.
  expect[0x10] = 0x34, expect[0x11] = 0x12, expect[0x7FFE] = 0xCD, expect[0x7FFF] = 0xAB;
  EXPECT_TRUE(cpu_read(kN64SaveStart, kSaveSize) == expect);
}

TEST_F(DeviceLink, BlockWriteChangesSramExactly) {
  Bytes block(1200);
  // Neighbouring bytes differ, so data that lands shifted by one is noticed. The block covers save
  // offsets 0x100 to 0x5AF.
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 1);
  ASSERT_GT(f_n64_buffer_write(kN64SaveStart + 0x100, block.data(), int(block.size())), 0);
  Bytes expect = save_;
  std::copy(block.begin(), block.end(), expect.begin() + 0x100);
  EXPECT_TRUE(cpu_read(kN64SaveStart, kSaveSize) == expect);
  // A whole save written back reads back the same.
  Bytes whole(kSaveSize);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = uint8_t(i >> 3);
  ASSERT_GT(f_n64_buffer_write(kN64SaveStart, whole.data(), int(whole.size())), 0);
  EXPECT_TRUE(cpu_read(kN64SaveStart, kSaveSize) == whole);
}

TEST_F(DeviceLink, ShortReadOfTheAnswerAreaGoesThroughAFullBlock) {
  Bytes serial_cmd(sector::kSize, 0);
  serial_cmd[sector::kGroup] = sys::kGroup;
  serial_cmd[sector::kOp] = 0x04;
  ASSERT_EQ(send_cmd(serial_cmd.data(), sector::kSize), sector::kSize);
  uint8_t serial[8] = {};
  // Only 8 bytes are asked for, and the count returned must be those 8, not the size of the block
  // fetched underneath.
  EXPECT_EQ(usb_read_dmp(0, serial, sizeof serial), sizeof serial);
  EXPECT_EQ(Bytes(serial, serial + 8), (Bytes{0x5A, 0x36, 0x34, 0x53, 0x49, 0x4D, 0x00, 0x01}));
  char label[24] = {};
  // At most 20 of the 24 zeroed bytes are filled, so the text stays terminated for the string
  // comparison.
  EXPECT_EQ(usb_read_dmp(0x2000, reinterpret_cast<unsigned char*>(label), 20), 20u);
  EXPECT_STREQ(label, "KRM_PCB02_FW303");
}

}  // namespace
