// Game Boy header reader and bus operations, checked by the sectors the device receives.
#include <gtest/gtest.h>

#include <cstring>

#include "blowfish.h"
#include "device_dir.h"
#include "gb_bus.h"
#include "gb_header.h"
#include "slots.h"

namespace {
// The smallest header the reader accepts: the logo and a title in a zeroed buffer. The zero fill
// also ends the title and sets the type and both size codes to 0; tests overwrite what they need.
Bytes gb_header() {
  Bytes rom(kGbHeaderEnd, 0);
  std::copy(kGbLogo, kGbLogo + kGbLogoSize, rom.begin() + kGbLogoOffset);
  memcpy(rom.data() + kGbTitleOffset, "POKEMON", 7);
  return rom;
}

TEST(GbHeader, WrongLogoByteLeavesRecordUntouched) {
  Bytes rom = gb_header();
  // Offset 47 is the last byte of the 48-byte logo, so a comparison that stopped early would
  // accept this header.
  rom[kGbLogoOffset + 47] ^= 1;
  gb_pcb pcb{"old", "old type", 1, 2, 3};
  EXPECT_EQ(gb_cartridge_info(rom.data(), &pcb), -1);
  EXPECT_EQ(pcb.title, "old");
  EXPECT_EQ(pcb.type_name, "old type");
  EXPECT_EQ(pcb.rom_size, 1);
}

// The second title fills all 16 bytes and has no terminator. With a nonzero type byte right behind
// it, a reader that looked for a zero past the field would return a longer title.
TEST(GbHeader, TitleEndsAtZeroOrTakesAllSixteenBytes) {
  Bytes rom = gb_header();
  gb_pcb pcb{};
  ASSERT_EQ(gb_cartridge_info(rom.data(), &pcb), 0);
  EXPECT_EQ(pcb.title, "POKEMON");
  memcpy(rom.data() + kGbTitleOffset, "ABCDEFGHIJKLMNOP", 16);
  rom[kGbTypeOffset] = 0x80;  // the byte after the title is not zero either
  ASSERT_EQ(gb_cartridge_info(rom.data(), &pcb), 0);
  EXPECT_EQ(pcb.title, "ABCDEFGHIJKLMNOP");
}

// ROM codes 0 to 8 mean 32768 shifted left by the code, so 8 gives 8388608. 0x52 and 0x53 both
// give 2097152, and the unlisted codes 9 and 0x55 fall back to 32768. RAM sizes do not rise with
// their codes: 4 gives 131072 but 5 gives 65536, and 6 gives 0. An unknown type gets its number in
// decimal in the name, 0x20 as 32, and mapper kind 5.
TEST(GbHeader, TypeAndSizeCodes) {
  struct Case {
    uint8_t type, rom_code, ram_code;
    const char* type_name;
    int mapper_kind, rom_size, ram_size;
  } cases[] = {
      {0x00, 0, 0, "ROM ONLY", 0, 32768, 0},
      {0x03, 1, 1, "ROM+MBC1+RAM+BATT", 1, 65536, 8192},
      {0x13, 8, 3, "ROM+MBC3+RAM+BATT", 3, 8388608, 32768},
      {0x1B, 0x53, 4, "ROM+MBC5+RAM+BATT", 5, 2097152, 131072},
      {0x09, 0x52, 5, "ROM+RAM+BATTERY", 0, 2097152, 65536},
      {0xFF, 9, 6, "HuC1+RAM+BATTERY", 5, 32768, 0},
      {0x20, 0x55, 2, "Unknow Cartridge Type32", 5, 32768, 8192},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type_name);
    Bytes rom = gb_header();
    rom[kGbTypeOffset] = c.type;
    rom[kGbRomSizeOffset] = c.rom_code;
    rom[kGbRamSizeOffset] = c.ram_code;
    gb_pcb pcb{};
    ASSERT_EQ(gb_cartridge_info(rom.data(), &pcb), 0);
    EXPECT_EQ(pcb.type_name, c.type_name);
    EXPECT_EQ(pcb.mapper_kind, c.mapper_kind);
    EXPECT_EQ(pcb.rom_size, c.rom_size);
    EXPECT_EQ(pcb.ram_size, c.ram_size);
  }
}

class GbBus : public DeviceDir {
 protected:
  void SetUp() override {
    DeviceDir::SetUp();
    unsigned char key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    bf_init(key);
    f_gb_init();
    // Throws away the sector f_gb_init has just sent, so that each test sees only its own
    // commands.
    sectors();
  }
};

TEST_F(GbBus, InitFillsSlotsAndSendsInit) {
  // SetUp has already filled this slot; clearing it proves that the call below sets it again.
  p_gb_cpu_flash = nullptr;
  EXPECT_EQ(f_gb_init(), 512);
  EXPECT_EQ(p_gb_cpu_read, f_gb_cpu_read);
  EXPECT_EQ(p_gb_cpu_write, f_gb_cpu_write);
  EXPECT_EQ(p_gb_ram_write, f_gb_sram_write);
  EXPECT_EQ(p_gb_cpu_flash, f_gb_cpu_flash_29f);
  auto s = sectors();
  ASSERT_EQ(s.size(), 1u);
  // want[0] stands for sector byte 1, because span starts there. Everything after the two command
  // bytes, up to byte 509, has to be zero.
  Bytes want(509, 0);
  want[0] = 0x02;
  want[1] = 0x01;
  EXPECT_EQ(span(s[0], 1, 509), want);
}

// 2048 bytes from 0x1000 end at 0x1800. The data come straight out of DUMP.ROM, and the empty pipe
// shows that no command went out.
TEST_F(GbBus, ReadTakesTheAddressAsFileOffsetAndSendsNothing) {
  Bytes rom = pattern(8192);
  set_rom(rom);
  Bytes got(2048);
  EXPECT_EQ(f_gb_cpu_read(0x1000, got.data(), 2048), 2048);
  EXPECT_EQ(got, Bytes(rom.begin() + 0x1000, rom.begin() + 0x1800));
  EXPECT_TRUE(sectors().empty());
}

TEST_F(GbBus, ByteWritesOneSectorPerPairInOneBatch) {
  // A plain file shows what the last single write held, so finding both sectors in it proves they
  // went out together.
  cmd_as_file();
  int addresses[] = {0x2000, 0x14000};
  int values[] = {0x1FF, 0x0A};
  EXPECT_EQ(f_gb_cpu_write(addresses, values, 2), 1024);
  auto s = last_batch();
  ASSERT_EQ(s.size(), 2u);
  // Address and value are both sent low byte first and cut down: 0x14000 becomes 00 40, and 0x1FF
  // becomes FF 00.
  EXPECT_EQ(span(s[0], 1, 7), (Bytes{0x02, 0x0D, 0x00, 0x20, 0xFF, 0x00, 0x00}));
  EXPECT_EQ(span(s[1], 1, 7), (Bytes{0x02, 0x0D, 0x00, 0x40, 0x0A, 0x00, 0x00}));
}

// 1000 bytes split into 480, 480 and 40, at addresses 0xA000, 0xA1E0 and 0xA3C0. Save data travel
// as they are, without a cipher.
TEST_F(GbBus, SaveRamWriteCutsIntoChunksOf480) {
  cmd_as_file();
  Bytes data = pattern(1000);
  EXPECT_EQ(f_gb_sram_write(0xA000, data.data(), 1000), 3 * 512);
  auto s = last_batch();
  ASSERT_EQ(s.size(), 3u);
  const unsigned lengths[] = {480, 480, 40};
  for (unsigned k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    unsigned address = 0xA000 + 480 * k;
    EXPECT_EQ(span(s[k], 1, 6), (Bytes{0x02, 0x0C, uint8_t(address), uint8_t(address >> 8), uint8_t(lengths[k]), uint8_t(lengths[k] >> 8)}));
    EXPECT_EQ(span(s[k], 7, 6 + lengths[k]), Bytes(data.begin() + 480 * k, data.begin() + 480 * k + lengths[k]));
    // The byte behind the data must be zero, so a short chunk carries nothing over from the longer
    // one before it.
    EXPECT_EQ(s[k][7 + lengths[k]], 0);
  }
}

// The head of every chunk travels enciphered; the caller's data come back unchanged, and a short
// last chunk is enciphered as a block padded with 0xFF inside the sector (the buffer ends at 483).
TEST_F(GbBus, FlashWritersEncipherEachChunkHeadAndKeepTheCallersData) {
  struct Case {
    int use_29lv;
    uint8_t op;
  } cases[] = {{0, 0x0E}, {1, 0x0F}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    // The argument picks the function behind p_gb_cpu_flash: 0 gives command 0x0E, 1 gives 0x0F.
    // It sends no sector itself, as the count of two below confirms.
    f_gb_flash_cfg(c.use_29lv);
    Bytes data = pattern(483, c.op);
    Bytes original = data;
    EXPECT_EQ(p_gb_cpu_flash(0x4000, data.data(), int(data.size())), 1024);
    // Unlike the Famicom flash writers, these must encipher a copy and leave the caller's buffer
    // alone.
    EXPECT_EQ(data, original);
    auto s = sectors();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(span(s[0], 1, 6), (Bytes{0x02, c.op, 0x00, 0x40, 0xE0, 0x01}));
    // The second chunk starts at 0x4000 + 480 = 0x41E0 and states its real length of 3, although a
    // full 8-byte block follows.
    EXPECT_EQ(span(s[1], 1, 6), (Bytes{0x02, c.op, 0xE0, 0x41, 0x03, 0x00}));
    Bytes head = span(s[0], 7, 14);
    bf_decrypt_data(head.data(), 8);
    EXPECT_EQ(head, Bytes(original.begin(), original.begin() + 8));
    EXPECT_EQ(span(s[0], 15, 486), Bytes(original.begin() + 8, original.begin() + 480));
    // All eight bytes are needed here, since a Blowfish block can only be deciphered whole.
    Bytes tail = span(s[1], 7, 14);
    bf_decrypt_data(tail.data(), 8);
    EXPECT_EQ(tail, (Bytes{original[480], original[481], original[482], 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  }
  // The slot is global and outlives the fixture, so the test puts back the writer that f_gb_init
  // installs.
  f_gb_flash_cfg(0);
  EXPECT_EQ(p_gb_cpu_flash, f_gb_cpu_flash_29f);
}
}  // namespace
