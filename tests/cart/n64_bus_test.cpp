// N64 bus operations, checked by the bytes that reach CMD.CMD and the reads of DUMP.ROM.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "byte_order.h"
#include "n64_bus.h"
#include "sector.h"
#include "slots.h"
#include "temp_root.h"

namespace {
using Bytes = std::vector<unsigned char>;

class N64Bus : public ::testing::Test {
 protected:
  void SetUp() override {
    root.add_volume("Z64");
    Bytes rom(4096);
    for (size_t i = 0; i < rom.size(); ++i) rom[i] = uint8_t(i ^ 0x5A);
    root.write("Z64", "DUMP.ROM", std::vector<char>(rom.begin(), rom.end()));
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs without an
    // open port.
    ASSERT_TRUE(usb_open_port("c:"));
  }
  // CMD.CMD is a plain file here. Each operation that sends replaces its contents, while a read
  // that sends nothing leaves the previous command in place; tests that need to see silence
  // therefore remove the file first.
  Bytes sent() const { return root.read("Z64", "CMD.CMD"); }
  bool nothing_sent() const { return sent().empty(); }
  // Returns bytes 1 to n - 1 of the sector, leaving out byte 0, so the default n = 9 gives eight
  // bytes.
  static Bytes head(const Bytes& batch, size_t sector_index, size_t n = 9) {
    auto start = batch.begin() + long(sector_index * sector::kSize);
    return Bytes(start + 1, start + long(n));
  }
  TempRoot root;
};
}  // namespace

TEST_F(N64Bus, InitFillsTheSlotsEvenWhenItCannotSend) {
  // The slots are globals that an earlier test may have filled. Clearing them first makes sure the
  // values checked below come from this call.
  p_n64_set_address = nullptr;
  p_cpu_read = nullptr;
  p_cpu_write = nullptr;
  p_cpu_buffer_write = nullptr;
  // Without the volume the send fails, which the result 0 reports; the slots must be filled all
  // the same.
  std::filesystem::remove_all(root.path() + "/Z64");
  EXPECT_EQ(f_n64_init(), 0);
  EXPECT_EQ(p_n64_set_address, &f_n64_setaddr);
  EXPECT_EQ(p_cpu_read, &f_n64_read);
  EXPECT_EQ(p_cpu_write, &f_n64_write);
  EXPECT_EQ(p_cpu_buffer_write, &f_n64_buffer_write);
  EXPECT_EQ(p_cpu_flash, nullptr);
}

TEST_F(N64Bus, InitAndSetAddressSectors) {
  EXPECT_EQ(f_n64_init(), 512);
  EXPECT_EQ(head(sent(), 0), (Bytes{0x10, 0x01, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f_n64_setaddr(0x10000000), 512);
  Bytes s = sent();
  EXPECT_EQ(head(s, 0), (Bytes{0x10, 0x02, 0x00, 0x00, 0x00, 0x10, 0, 0}));
  // Bytes 510 and 511 are left out because they hold the CRC.
  EXPECT_TRUE(std::all_of(s.begin() + 9, s.begin() + 510, [](unsigned char b) { return b == 0; }));
}

TEST_F(N64Bus, ReadsSendAnAddressOnlyForTheStartOfSaveMemory) {
  struct Case {
    int address;
    bool sends;
  };
  for (Case c : {Case{0, false}, Case{0x10000000, false}, Case{0x08000200, false}, Case{0x08000000, true}}) {
    std::filesystem::remove(root.file("Z64", "CMD.CMD"));
    // 2048 is a whole number of 1024-byte blocks, so no read here leaves the device out of step,
    // and a sector can only be caused by the address itself. 0x08000200 lies in save memory but is
    // not its start, so it sends nothing.
    Bytes got(2048);
    EXPECT_EQ(f_n64_read(c.address, got.data(), 2048), 2048) << std::hex << c.address;
    EXPECT_EQ(got[5], 5 ^ 0x5A);  // always DUMP.ROM at offset 0
    if (c.sends) {
      ASSERT_EQ(sent().size(), sector::kSize);
      EXPECT_EQ(head(sent(), 0, 7), (Bytes{0x10, 0x02, 0x00, 0x00, 0x00, 0x08}));
    } else {
      EXPECT_TRUE(nothing_sent()) << std::hex << c.address;
    }
  }
}

// The device moves its read position by whole blocks of at least 1024 bytes: after a read of any
// other length it stands beyond the caller's next byte, so the next read re-addresses it there.
TEST_F(N64Bus, AReadAfterAnOddSizedPieceReAddressesWhereItContinues) {
  // After init the position counts from 0x10000000. The 4096 and 1000 bytes then bring the caller
  // to 0x100013E8, which the third read must send; the 512-byte read leads in the same way to
  // 0x10001DE8 before the fifth.
  ASSERT_EQ(f_n64_init(), 512);
  struct Step {
    int length;
    bool sends;
    uint32_t address;  // sent before the read
  } steps[] = {{4096, false, 0}, {1000, false, 0}, {2048, true, 0x10000000 + 4096 + 1000},
               {512, false, 0}, {1024, true, 0x10000000 + 4096 + 1000 + 2048 + 512}, {1024, false, 0}};
  for (const Step& step : steps) {
    std::filesystem::remove(root.file("Z64", "CMD.CMD"));
    Bytes got(size_t(step.length));
    // The address argument is 0 throughout, so the position that gets sent can only come from what
    // f_n64_read has counted itself.
    EXPECT_EQ(f_n64_read(0, got.data(), step.length), step.length);
    if (step.sends) {
      ASSERT_EQ(sent().size(), sector::kSize) << step.length;
      EXPECT_EQ(head(sent(), 0, 3), (Bytes{0x10, 0x02}));
      EXPECT_EQ(bytes::get_le32(sent().data() + 3), step.address);
    } else {
      EXPECT_TRUE(nothing_sent()) << step.length;
    }
  }
}

TEST_F(N64Bus, WordWriteSendsOneSectorPerWord) {
  int addresses[3] = {0x08000000, 0x08000002, 0x10000040};
  // Only the low 16 bits of a value are written: 0xABCDEF goes out as EF CD and -1 as FF FF. Bytes
  // 7 and 8 give the data length, 2.
  int values[3] = {0x1234, 0xABCDEF, -1};
  EXPECT_EQ(f_n64_write(addresses, values, 3), 1536);
  Bytes s = sent();
  ASSERT_EQ(s.size(), 1536u);
  EXPECT_EQ(head(s, 0, 11), (Bytes{0x10, 0x04, 0x00, 0x00, 0x00, 0x08, 0x02, 0x00, 0x34, 0x12}));
  EXPECT_EQ(head(s, 1, 11), (Bytes{0x10, 0x04, 0x02, 0x00, 0x00, 0x08, 0x02, 0x00, 0xEF, 0xCD}));
  EXPECT_EQ(head(s, 2, 11), (Bytes{0x10, 0x04, 0x40, 0x00, 0x00, 0x10, 0x02, 0x00, 0xFF, 0xFF}));
  // The byte right after the two data bytes of the second sector: the upper 0xAB of the value must
  // not spill into it.
  EXPECT_EQ(s[512 + 11], 0);
}

// A block write puts at most 500 data bytes in a sector (the CRC trailer owns bytes 510 and 511);
// the device must receive exactly the caller's bytes at exactly their addresses.
TEST_F(N64Bus, BlockWriteDeliversEveryByteOnce) {
  // The lengths lie around the limit: 500 fills one sector, 501 needs a second for a single byte,
  // 1024 splits into 500 + 500 + 24, and 32768 takes 66 sectors with 268 bytes in the last.
  for (int length : {1024, 501, 500, 1, 32768}) {
    Bytes data(static_cast<size_t>(length));  // exact size: ASan catches any read beyond it
    for (int i = 0; i < length; ++i) data[size_t(i)] = uint8_t(i * 13 + 1);
    // Rounds up: (501 + 499) / 500 = 2, while (500 + 499) / 500 = 1.
    int sectors = (length + 499) / 500;
    EXPECT_EQ(f_n64_buffer_write(0x08000000, data.data(), length), sectors * 512) << length;

    Bytes s = sent();
    ASSERT_EQ(s.size(), size_t(sectors) * 512);
    Bytes received;
    for (int k = 0; k < sectors; ++k) {
      const unsigned char* sec = s.data() + k * 512;
      EXPECT_EQ(sec[1], 0x10);
      EXPECT_EQ(sec[2], 0x04);
      // Each sector must start where the data received so far ends, so a gap or an overlap shows
      // up as a wrong address.
      EXPECT_EQ(bytes::get_le32(sec + 3), 0x08000000u + received.size()) << length << " sector " << k;
      unsigned n = bytes::get_le16(sec + 7);
      // Fatal on purpose, because n serves as an offset into the sector below and a larger one
      // would reach past its data.
      ASSERT_LE(n, 500u);
      received.insert(received.end(), sec + 9, sec + 9 + n);
      EXPECT_TRUE(std::all_of(sec + 9 + n, sec + 510, [](unsigned char b) { return b == 0; }));
    }
    EXPECT_EQ(received, data) << length;
  }
}

// Both flash functions report 0 and leave the device alone, even for a cartridge address with
// data.
TEST_F(N64Bus, FlashPlaceholdersDoNothing) {
  unsigned char b[4] = {};
  EXPECT_EQ(f_n64_flash_cfg(1), 0);
  EXPECT_EQ(f_n64_flash(0x10000000, b, 4), 0);
  EXPECT_TRUE(nothing_sent());
}
