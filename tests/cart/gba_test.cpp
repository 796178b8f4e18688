// Game Boy Advance identification and bus operations, checked by the sectors the device receives.
#include <gtest/gtest.h>

#include <cstring>

#include "device_dir.h"
#include "gba_bus.h"
#include "gba_header.h"
#include "gba_table.h"
#include "slots.h"

namespace {
// Makes just enough of an image for identification: zeros up to kGbaHeaderEnd with only the logo
// and the game code set. strnlen bounds the copy, so a short code leaves zero bytes behind it and
// "" leaves the whole code field zero.
Bytes gba_header(const char* code) {
  Bytes rom(kGbaHeaderEnd, 0);
  std::copy(kGbaLogo, kGbaLogo + kGbaLogoSize, rom.begin() + kGbaLogoOffset);
  memcpy(rom.data() + kGbaGameCodeOffset, code, strnlen(code, kGbaGameCodeSize));
  return rom;
}

TEST(GbaHeader, GameCodeFindsItsRow) {
  struct Case {
    const char* code;
    const char* title;
    const char* serials;
    int rom_size, save_size, save_kind;
  } cases[] = {
      {"AWRP", "Advance Wars (Euro)", "AGB-AWRP-EUR", 8388608, 65536, 1},
      // The second serial of a list; the row has no save keyword.
      {"BQJP", "2 Game Pack!: Hot Wheels - Stunt Track Challenge + Hot Wheels - World Race (Euro, USA)",
       "AGB-BQJE-USA, AGB-BQJP", 16777216, 0, 0},
      {"ALXP", "Ace Lightning (Euro)", "AGB-ALXP-UKV", 4194304, 512, 2},
      // "gba_eeprom_64k" holds "gba_eeprom" but is tried first.
      {"BMZP", "Zooo (Euro)", "AGB-BMZP-EUR", 8388608, 8192, 2},
      {"A3UJ", "Mother 3 (Jpn)", "AGB-A3UJ-JPN", 33554432, 65536, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Bytes rom = gba_header(c.code);
    // A zeroed record for each case, so no field can carry over from the row before.
    gba_pcb pcb{};
    ASSERT_EQ(gba_cartridge_info(rom.data(), &pcb), 0);
    EXPECT_EQ(pcb.title, c.title);
    EXPECT_EQ(pcb.serials, c.serials);
    EXPECT_EQ(pcb.rom_size, c.rom_size);
    EXPECT_EQ(pcb.save_size, c.save_size);
    EXPECT_EQ(pcb.save_kind, c.save_kind);
  }
}

// A code whose first byte is zero is an empty text, which every serial list contains.
TEST(GbaHeader, EmptyGameCodeFindsTheFirstRow) {
  Bytes rom = gba_header("");
  // The first code byte stays zero while "WRP" follows it. Completed by an 'A' this would be the
  // code of Advance Wars, so the test shows that the text ends at the zero byte and the bytes
  // behind it play no part.
  memcpy(rom.data() + kGbaGameCodeOffset + 1, "WRP", 3);
  gba_pcb pcb{};
  ASSERT_EQ(gba_cartridge_info(rom.data(), &pcb), 0);
  EXPECT_EQ(pcb.title, gba_cart_table[0].title);
  EXPECT_EQ(pcb.serials, gba_cart_table[0].serials);
}

// The two failures return different values: -1 for a wrong logo, but 0 for an unknown code, just
// as for a match. A caller that must tell the last two apart has to look at the record.
TEST(GbaHeader, WrongLogoOrUnknownCodeLeavesRecordUntouched) {
  Bytes rom = gba_header("AWRP");
  // One flipped bit far into the logo is enough for the header to be refused, although its game
  // code is a known one.
  rom[kGbaLogoOffset + 155] ^= 0x80;
  // Every number and the title start out non-default, so that clearing the record would show as
  // well as filling it.
  gba_pcb pcb{"old", "", "", "", 7, 7, 7};
  EXPECT_EQ(gba_cartridge_info(rom.data(), &pcb), -1);
  rom = gba_header("QQQQ");
  EXPECT_EQ(gba_cartridge_info(rom.data(), &pcb), 0);
  EXPECT_EQ(pcb.title, "old");
  EXPECT_EQ(pcb.rom_size, 7);
}

class GbaBus : public DeviceDir {
 protected:
  void SetUp() override {
    DeviceDir::SetUp();
    f_gba_init();
    // Empties the pipe of anything f_gba_init sent, so that the first sectors() call in a test
    // returns only that test's own commands.
    sectors();
  }
};

// The slots are globals that outlive a test. Each test of this fixture starts from the SRAM pair
// because SetUp runs f_gba_init again; f_gba_save_cfg then replaces the read and write slots
// together.
TEST_F(GbaBus, InitFillsTheSlotsAndSaveCfgSwapsTheSavePair) {
  EXPECT_EQ(p_gba_cpu_read, f_gba_cpu_read);
  EXPECT_EQ(p_gba_cpu_write, f_gba_cpu_write);
  EXPECT_EQ(p_gba_save_read, f_gba_sram_read);
  EXPECT_EQ(p_gba_save_write, f_gba_sram_write);
  EXPECT_EQ(p_gba_cpu_flash, f_gba_cpu_flash_intel28f);
  f_gba_save_cfg(kGbaSaveEep8k);
  EXPECT_EQ(p_gba_save_read, f_gba_eep8k_read);
  EXPECT_EQ(p_gba_save_write, f_gba_eep8k_write);
  f_gba_save_cfg(5);  // unknown: nothing changes
  EXPECT_EQ(p_gba_save_read, f_gba_eep8k_read);
  f_gba_save_cfg(kGbaSaveFlash128k);
  EXPECT_EQ(p_gba_save_write, f_gba_flash128k_write);
}

TEST_F(GbaBus, CpuReadSetsTheAddressThenReadsFromOffsetZero) {
  Bytes rom = pattern(2048);
  set_rom(rom);
  Bytes got(1024);
  EXPECT_EQ(f_gba_cpu_read(0x1234567, got.data(), 1024), 1024);
  EXPECT_EQ(got, Bytes(rom.begin(), rom.begin() + 1024));
  auto s = sectors();
  ASSERT_EQ(s.size(), 1u);
  // Only the low 24 bits of the address travel, low byte first: 0x1234567 becomes 67 45 23 and the
  // 0x01 on top is dropped. The data is then taken from the start of DUMP.ROM, not from that
  // address.
  EXPECT_EQ(span(s[0], 1, 11), (Bytes{0x03, 0x06, 0, 0x67, 0x45, 0x23, 0, 0, 0, 0, 0}));
}

TEST_F(GbaBus, SramReadGoesInStepsOf4096) {
  Bytes answer = pattern(4096, 3);
  set_answer(answer);
  Bytes got(10000, 0);
  EXPECT_EQ(f_gba_sram_read(0x100, got.data(), 10000), 10000);
  auto s = sectors();
  ASSERT_EQ(s.size(), 3u);
  // Bytes 4 and 5 hold the address and bytes 8 and 9 the length, both low byte first. 10000 bytes
  // split into 4096 + 4096 + 1808, at 0x100, 0x1100 and 0x2100; 1808 is 0x0710, hence 10 07 in the
  // last sector.
  EXPECT_EQ(span(s[0], 1, 9), (Bytes{0x03, 0x11, 0, 0x00, 0x01, 0, 0, 0x00, 0x10}));
  EXPECT_EQ(span(s[1], 1, 9), (Bytes{0x03, 0x11, 0, 0x00, 0x11, 0, 0, 0x00, 0x10}));
  EXPECT_EQ(span(s[2], 1, 9), (Bytes{0x03, 0x11, 0, 0x00, 0x21, 0, 0, 0x10, 0x07}));  // 1808 bytes
  // Every chunk is answered from offset 0 of V-DRIVER.DMP, so the last 1808 bytes repeat the start
  // of the answer.
  EXPECT_EQ(Bytes(got.begin() + 8192, got.end()), Bytes(answer.begin(), answer.begin() + 1808));
}

TEST_F(GbaBus, EepromReadIsOneCommandAndOneAnswer) {
  Bytes answer = pattern(1024, 9);
  set_answer(answer);
  Bytes got(512, 0);
  f_gba_eep512b_read(0x10040, got.data(), 512);
  EXPECT_EQ(got, Bytes(answer.begin(), answer.begin() + 512));
  auto s = sectors();
  ASSERT_EQ(s.size(), 1u);
  // Address 0x10040 is cut to 16 bits and goes out as 40 00. The length 512 is 0x0200, sent as 00
  // 02.
  EXPECT_EQ(span(s[0], 1, 9), (Bytes{0x03, 0x0C, 0, 0x40, 0x00, 0, 0, 0x00, 0x02}));
}

TEST_F(GbaBus, SaveWritesChunksOf256InOneBatch) {
  struct Case {
    int (*write)(int, unsigned char*, int);
    uint8_t op;
    uint8_t addr_hi;  // byte 6: kept for 24-bit addresses only
  } cases[] = {{f_gba_sram_write, 0x10, 0}, {f_gba_flash64k_write, 0x0A, 0}, {f_gba_flash128k_write, 0x0B, 0x01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // The pipe would join several writes into one stream. As a plain file CMD.CMD shows only the
    // last write, so finding all three sectors there proves that they went out as one batch.
    cmd_as_file();
    Bytes data = pattern(600, c.op);
    // The result counts the bytes of the sectors sent, 1536, and not the 600 bytes of data.
    EXPECT_EQ(c.write(0x1FF00, data.data(), 600), 3 * 512);
    auto s = last_batch();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(span(s[0], 1, 9), (Bytes{0x03, c.op, 0, 0x00, 0xFF, c.addr_hi, 0, 0x00, 0x01}));
    // The second chunk starts at 0x1FF00 + 0x100 = 0x20000, so the carry has to reach byte 6: 0x01
    // becomes 0x02 for the 24-bit operation, and stays 0 for the two that send 16 bits.
    EXPECT_EQ(span(s[1], 1, 9), (Bytes{0x03, c.op, 0, 0x00, 0x00, uint8_t(c.addr_hi * 2), 0, 0x00, 0x01}));
    // 600 - 2 * 256 leaves 88 bytes for the last sector. Its data starts at byte 12 and so ends at
    // byte 99.
    EXPECT_EQ(span(s[2], 1, 9), (Bytes{0x03, c.op, 0, 0x00, 0x01, uint8_t(c.addr_hi * 2), 0, 88, 0x00}));
    EXPECT_EQ(span(s[2], 12, 12 + 87), Bytes(data.begin() + 512, data.end()));
  }
}

TEST_F(GbaBus, EepromWritesBelow512BytesSendNothing) {
  Bytes data = pattern(511);
  // 511 is one byte short of a 512-byte block. Both writers then return 0 instead of sending a
  // part of it.
  EXPECT_EQ(f_gba_eep512b_write(0, data.data(), 511), 0);
  EXPECT_EQ(f_gba_eep8k_write(0, data.data(), 511), 0);
  EXPECT_TRUE(sectors().empty());
}

TEST_F(GbaBus, Eeprom512WriteSendsTwoHalvesAtOffsets0And256) {
  Bytes data = pattern(600);
  // The caller's address 0x7777 is ignored and the 88 bytes after the first 512 are dropped. The
  // result counts data bytes here, not the 1024 bytes of the two sectors.
  EXPECT_EQ(f_gba_eep512b_write(0x7777, data.data(), 600), 512);
  auto s = sectors();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(span(s[0], 1, 11), (Bytes{0x03, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(span(s[1], 1, 11), (Bytes{0x03, 0x0E, 0, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(span(s[1], 12, 267), Bytes(data.begin() + 256, data.begin() + 512));
}

// The last, partial block goes out whole; what lies beyond the caller's 1000 bytes is sent as 0xFF.
TEST_F(GbaBus, Eeprom8kWritePadsThePartialBlockWithFF) {
  // Exactly 1000 bytes long, so the 24 bytes that fill up the fourth sector cannot come from this
  // buffer.
  Bytes data = pattern(1000);
  // Four sectors of 256 bytes carry 1024 bytes, yet the result is the caller's own length.
  EXPECT_EQ(f_gba_eep8k_write(0x40, data.data(), 1000), 1000);
  auto s = sectors();
  ASSERT_EQ(s.size(), 4u);
  const uint16_t addresses[] = {0x40, 0x140, 0x240, 0x340};
  for (unsigned k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(span(s[k], 1, 9), (Bytes{0x03, 0x0F, 0, uint8_t(addresses[k]), uint8_t(addresses[k] >> 8), 0, 0, 0, 0}));
  }
  Bytes last = data;
  last.resize(1024, 0xFF);
  EXPECT_EQ(span(s[2], 12, 267), Bytes(last.begin() + 512, last.begin() + 768));
  EXPECT_EQ(span(s[3], 12, 267), Bytes(last.begin() + 768, last.end()));
}

TEST_F(GbaBus, BusWriteAndEraseSectors) {
  int addresses[] = {0x0A001234};
  int values[] = {0x5678};
  EXPECT_EQ(f_gba_cpu_write(addresses, values, 1), 512);
  EXPECT_EQ(f_gba_sram_erase(), 512);
  auto s = sectors();
  ASSERT_EQ(s.size(), 2u);
  // A bus write sends all four address bytes, 34 12 00 0A, followed by the 16-bit value, low byte
  // first. The erase sector carries nothing after its operation byte.
  EXPECT_EQ(span(s[0], 1, 11), (Bytes{0x03, 0x13, 0, 0x34, 0x12, 0x00, 0x0A, 0x78, 0x56, 0, 0}));
  EXPECT_EQ(span(s[1], 1, 11), (Bytes{0x03, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}
}  // namespace
