// CRC-32, Super Famicom identification and bus operations.
#include <gtest/gtest.h>

#include <cstring>

#include "crc_block.h"
#include "device_dir.h"
#include "sfc_bus.h"
#include "sfc_header.h"
#include "slots.h"

namespace {
const unsigned char kCheck[] = "123456789";

// Update takes the CRC of the bytes so far as its seed, so 0 starts a fresh run and one call's
// result feeds the next. Splits 0 and 9 cover an empty first or last piece. A negative length
// counts as no bytes: get returns 0 and update returns its seed unchanged.
TEST(Crc32, StandardCheckValueAndContinuation) {
  EXPECT_EQ(crc32_get(kCheck, 9), 0xCBF43926ul);
  EXPECT_EQ(crc32_get(kCheck, 0), 0ul);
  EXPECT_EQ(crc32_get(kCheck, -1), 0ul);
  EXPECT_EQ(crc32_update(0, kCheck, 9), crc32_get(kCheck, 9));
  for (int split = 0; split <= 9; ++split) {
    SCOPED_TRACE(split);
    EXPECT_EQ(crc32_update(crc32_get(kCheck, split), kCheck + split, 9 - split), 0xCBF43926ul);
  }
  EXPECT_EQ(crc32_update(0x1234, kCheck, -5), 0x1234ul);
}

// A block outside the table: title and codes in the internal header.
Bytes header_block(uint8_t map_mode, uint8_t rom_code) {
  Bytes block = pattern(kSfcBlockSize);
  // Eleven bytes are the ten letters and one NUL, which keeps the pattern bytes behind the title
  // from being read as part of it.
  memcpy(block.data() + kSfcTitleOffset, "TEST TITLE\0", 11);
  block[kSfcMapModeOffset] = map_mode;
  block[kSfcRomSizeOffset] = rom_code;
  return block;
}

TEST(SfcHeader, TableRowsByKey) {
  Bytes block = pattern(kSfcBlockSize);
  force_crc32(block, 0xC9979D05);
  sfc_pcb pcb{};
  ASSERT_EQ(sfc_cartridge_info(block.data(), pcb), 1);
  EXPECT_EQ(pcb.title, "Daikaijuu Monogatari II (Jpn)");
  EXPECT_EQ(pcb.alt_name, "大貝獣物語II");
  EXPECT_EQ(pcb.rom_size, 5242880);
  EXPECT_EQ(pcb.sram_size, 8192);
  EXPECT_EQ(pcb.map_kind, 3);
  EXPECT_EQ(pcb.image_id, 0xA6C98FFEu);
  EXPECT_EQ(pcb.id_crc, 0xC9979D05u);
  // Two rows share this key: the first one is the answer.
  force_crc32(block, 0xC13FD83D);
  ASSERT_EQ(sfc_cartridge_info(block.data(), pcb), 1);
  EXPECT_EQ(pcb.title, "Super 4WD - The Baja (Jpn)");
}

TEST(SfcHeader, FallsBackToTheInternalHeader) {
  // In these rows the high nibble of the map mode decides the kind: 0x3A is even yet gives 2, 0x23
  // is odd yet gives 1. The size is 1024 << code, so code 10 gives 1048576, while codes 7 and 13
  // give 0.
  struct Case {
    uint8_t map_mode, rom_code;
    int map_kind, rom_size;
  } cases[] = {{0x35, 10, 2, 1048576}, {0x20, 8, 1, 262144}, {0x31, 12, 2, 4194304}, {0x3A, 13, 2, 0}, {0x23, 7, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map_mode);
    // Every field starts out stale, so a field the fallback forgot to overwrite would show up
    // below.
    sfc_pcb pcb{"old", "old", "old", "old", 9, 9, 9, 9, 9};
    // A table hit returns 1, but the fallback returns the ROM size, which may be 0 even though the
    // title was filled in.
    EXPECT_EQ(sfc_cartridge_info(header_block(c.map_mode, c.rom_code).data(), pcb), c.rom_size);
    EXPECT_EQ(pcb.title, "TEST TITLE");
    EXPECT_EQ(pcb.year, "unknow");
    EXPECT_EQ(pcb.publisher, "unknow");
    EXPECT_TRUE(pcb.alt_name.empty());
    EXPECT_EQ(pcb.rom_size, c.rom_size);
    EXPECT_EQ(pcb.map_kind, c.map_kind);
    EXPECT_EQ(pcb.sram_size, 0);
    EXPECT_EQ(pcb.image_id, 0u);
    EXPECT_EQ(pcb.id_crc, 0u);
  }
}

class SfcBus : public DeviceDir {
 protected:
  // The selected half is a global that outlives a test; left over from an earlier one, it could
  // suppress the first select sector that the read test counts.
  void SetUp() override {
    DeviceDir::SetUp();
    sfc_hi_state = kSfcHalfNone;  // as at program start
  }
};

TEST_F(SfcBus, InitFillsThreeSlots) {
  EXPECT_EQ(f_sfc_init(), 512);
  EXPECT_EQ(p_sfc_read, f_sfc_read);
  EXPECT_EQ(p_sfc_write, f_sfc_write_1);
  EXPECT_EQ(p_sfc_sram_write, f_sfc_write_0);
  EXPECT_EQ(p_sfc_flash, nullptr);
  auto s = sectors();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(span(s[0], 1, 7), (Bytes{0x0F, 0x01, 0, 0, 0, 0, 0}));
}

TEST_F(SfcBus, ReadsSelectTheHalfOnlyWhenItChanges) {
  Bytes rom = pattern(4096);
  set_rom(rom);
  Bytes got(1024);
  f_sfc_read(0x000000, got.data(), 1024);
  // 0x7FFFFF is the last address of the lower half, so this read adds no select sector.
  f_sfc_read(0x7FFFFF, got.data(), 1);
  auto s = sectors();
  ASSERT_EQ(s.size(), 1u);  // the first read selects even the lower half
  EXPECT_EQ(span(s[0], 1, 7), (Bytes{0x0F, 0x04, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f_sfc_read(0x800010, got.data(), 1024), 1024);
  EXPECT_EQ(got, Bytes(rom.begin() + 0x10, rom.begin() + 0x410));
  s = sectors();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(span(s[0], 1, 7), (Bytes{0x0F, 0x04, 1, 0, 0, 0, 0}));
  EXPECT_EQ(sfc_hi_state, 1);
}

TEST_F(SfcBus, ByteWritesCarry24BitAddresses) {
  cmd_as_file();
  unsigned char data[] = {0xA1, 0xB2};
  // Each byte travels in its own 512-byte sector, hence 1024. The address is sent low byte first
  // and carries across bytes: 0x7E1FFF goes out as FF 1F 7E, the next as 00 20 7E.
  EXPECT_EQ(f_sfc_write_0(0x7E1FFF, data, 2), 1024);
  auto s = last_batch();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(span(s[0], 1, 8), (Bytes{0x0F, 0x03, 0xFF, 0x1F, 0x7E, 0, 0xA1, 0}));
  EXPECT_EQ(span(s[1], 1, 8), (Bytes{0x0F, 0x03, 0x00, 0x20, 0x7E, 0, 0xB2, 0}));
  // Only the low 24 bits are sent: the top byte 0x12 is dropped and its place holds 0.
  int addresses[] = {0x12345678};
  EXPECT_EQ(f_sfc_write_1(addresses, data, 1), 512);
  s = last_batch();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(span(s[0], 1, 8), (Bytes{0x0F, 0x03, 0x78, 0x56, 0x34, 0, 0xA1, 0}));
}
}  // namespace
