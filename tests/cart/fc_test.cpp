// Famicom identification and bus operations.
#include <gtest/gtest.h>

#include <cstring>

#include "blowfish.h"
#include "crc_block.h"
#include "device_dir.h"
#include "fc_bus.h"
#include "fc_table.h"
#include "slots.h"

namespace {
// The row is looked up by the CRC-32 of the block, so force_crc32 gives an arbitrary pattern the
// key of the wanted row instead of needing real cartridge data.
TEST(FcHeader, KeyFindsTheWholeRow) {
  Bytes block = pattern(kNesBlockSize);
  force_crc32(block, 0x1F7E6A84);
  nes_pcb pcb{};
  ASSERT_EQ(nes_cartridge_info(block.data(), &pcb), 23);
  EXPECT_STREQ(pcb.title, "Contra (Jpn)");
  EXPECT_STREQ(pcb.alt_name, "コントラ 魂斗羅");
  EXPECT_STREQ(pcb.board, "vrc2");
  EXPECT_EQ(pcb.prg_crc, 0x919AC0FEu);
  EXPECT_EQ(pcb.chr_size, 131072u);
  EXPECT_EQ(pcb.id_crc, 0x1F7E6A84u);

  // A single flipped bit always changes a CRC-32, so the same block no longer has the key of the
  // row and the lookup must report -1.
  block[0] ^= 1;
  nes_pcb untouched = pcb;
  EXPECT_EQ(nes_cartridge_info(block.data(), &pcb), -1);
  EXPECT_EQ(pcb.title, untouched.title);
}

class FcBus : public DeviceDir {
 protected:
  // The base class has to create the volume and open the port first. The fixed Blowfish key lets
  // bf_decrypt_data in the tests undo what the flash writers encipher.
  void SetUp() override {
    DeviceDir::SetUp();
    unsigned char key[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    bf_init(key);
  }
};

// The CPU and PPU read slots share one function, while each write and flash slot has its own. The
// call also sends a single sector, hence the result of 512.
TEST_F(FcBus, InitFillsSevenSlots) {
  EXPECT_EQ(f_fc_init(), 512);
  EXPECT_EQ(p_nes_cpu_read, f_nes_rom_read);
  EXPECT_EQ(p_nes_ppu_read, f_nes_rom_read);
  EXPECT_EQ(p_nes_cpu_write, f_kazzo_cpu_write);
  EXPECT_EQ(p_nes_cpu_write_flash, f_kazzo_cpu_write_flash);
  EXPECT_EQ(p_nes_ppu_write, f_kazzo_ppu_write);
  EXPECT_EQ(p_nes_prg_flash, f_fc_kazzo_prg_flash);
  EXPECT_EQ(p_nes_chr_flash, f_fc_kazzo_chr_flash);
  auto s = sectors();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(span(s[0], 1, 12), Bytes({0x0E, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// Each address and value pair becomes a sector of its own, so two pairs return 1024. Addresses
// keep their low 16 bits, low byte first, and values their low 8: 0x12AAA travels as AA 2A and
// 0x155 as 55.
TEST_F(FcBus, ByteWritesOfEachBus) {
  struct Case {
    int (*write)(int*, int*, int);
    uint8_t op;
  } cases[] = {{f_kazzo_cpu_write, 0x05}, {f_kazzo_cpu_write_flash, 0x06}, {f_kazzo_ppu_write, 0x08}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    int addresses[] = {0x8000, 0x12AAA};
    int values[] = {0xAA, 0x155};
    EXPECT_EQ(c.write(addresses, values, 2), 1024);
    auto s = sectors();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(span(s[0], 1, 13), Bytes({0x0E, c.op, 0, 0, 0x80, 0, 0, 1, 0, 0, 0, 0xAA, 0}));
    EXPECT_EQ(span(s[1], 1, 13), Bytes({0x0E, c.op, 0, 0xAA, 0x2A, 0, 0, 1, 0, 0, 0, 0x55, 0}));
  }
}

// Chunk heads are enciphered and stay so in the caller's buffer; a short last chunk is enciphered
// as a block padded with 0xFF inside the sector, and only its own bytes go back to the caller.
TEST_F(FcBus, FlashWritesEncipherChunkHeadsInPlace) {
  // Both lengths need three sectors of up to 480 data bytes. 1000 leaves a last chunk of 40 bytes,
  // and 963 leaves 3, which is shorter than one 8-byte cipher block.
  struct Case {
    int (*write)(int, unsigned char*, int);
    uint8_t op;
    unsigned length;
  } cases[] = {{f_fc_kazzo_prg_flash, 0x09, 1000}, {f_fc_kazzo_chr_flash, 0x0A, 963}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // On the second round this removes the file left by the first, so last_batch cannot return old
    // sectors.
    cmd_as_file();
    Bytes data = pattern(c.length, c.op);
    Bytes original = data;
    EXPECT_EQ(c.write(0x8000, data.data(), int(c.length)), 3 * 512);
    auto s = last_batch();
    ASSERT_EQ(s.size(), 3u);
    for (unsigned k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      // The address advances with the data: 0x8000, 0x81E0, 0x83C0.
      unsigned address = 0x8000 + 480 * k;
      unsigned n = k < 2 ? 480 : c.length - 960;
      EXPECT_EQ(span(s[k], 1, 11), Bytes({0x0E, c.op, 0, uint8_t(address), uint8_t(address >> 8), 0, 0, uint8_t(n),
                                          uint8_t(n >> 8), 0, 0}));
      Bytes head = span(s[k], 12, 19);
      bf_decrypt_data(head.data(), 8);
      // For the 3-byte chunk the deciphered head must be its 3 original bytes followed by five
      // 0xFF.
      Bytes want(original.begin() + 480 * k, original.begin() + 480 * k + std::min(n, 8u));
      want.resize(8, 0xFF);
      EXPECT_EQ(head, want);
      // The sector is compared with the caller's buffer as it stands after the call, which shows
      // that the enciphered bytes were written back. The next check shows that they differ from
      // the plain ones.
      EXPECT_EQ(span(s[k], 12, 11 + n), Bytes(data.begin() + 480 * k, data.begin() + 480 * k + n));
      EXPECT_NE(Bytes(data.begin() + 480 * k, data.begin() + 480 * k + std::min(n, 8u)),
                Bytes(want.begin(), want.begin() + std::min(n, 8u)));
    }
    EXPECT_EQ(Bytes(data.begin() + 8, data.begin() + 480), Bytes(original.begin() + 8, original.begin() + 480));
  }
}

// Each value fills four bytes, low byte first, with the upper two zero: 0x12345 becomes 45 23 00
// 00 and -1 becomes FF FF 00 00. The values start at byte 12, after the zeroed address and length
// fields.
TEST_F(FcBus, FlashConfigurationTakesFourLow16BitValues) {
  int values[] = {0x12345, 0x5555, 0x2AAA, -1};
  EXPECT_EQ(f_fc_flash_cfg(values), 512);
  auto s = sectors();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(span(s[0], 1, 11), Bytes({0x0E, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(span(s[0], 12, 28), Bytes({0x45, 0x23, 0, 0, 0x55, 0x55, 0, 0, 0xAA, 0x2A, 0, 0, 0xFF, 0xFF, 0, 0, 0}));
}
}  // namespace
