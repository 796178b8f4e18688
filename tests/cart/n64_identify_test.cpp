// N64 identification: header key, byte order, table lookup and the lines of the information request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "n64_header.h"
#include "rendered.h"

namespace {

// An 8 KiB header block in N64 byte order carrying the key (crc1, crc2); the bytes after the key
// hold a pattern so that any unwanted change shows.
std::vector<unsigned char> header_block(uint32_t crc1, uint32_t crc2) {
  std::vector<unsigned char> block(kN64HeaderBlock);
  // The pattern runs through all 256 byte values before it repeats, and neighbouring bytes differ,
  // so an exchanged pair is always visible.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7 + 3);
  // Only these two bytes tell the byte order here, 80 37 in cartridge order and 37 80 when
  // swapped. The two after them keep the pattern.
  block[0] = 0x80;
  block[1] = 0x37;
  for (int i = 0; i < 4; ++i) {
    // The key is stored with its high byte first: 0x0414CA61 becomes 04 14 CA 61 at offset 0x10,
    // and the second half follows at 0x14.
    block[0x10 + i] = static_cast<unsigned char>(crc1 >> (24 - 8 * i));
    block[0x14 + i] = static_cast<unsigned char>(crc2 >> (24 - 8 * i));
  }
  return block;
}

// The same block as read with the bytes of every 16-bit pair exchanged.
std::vector<unsigned char> swapped(std::vector<unsigned char> block) {
  // Works on its own copy, so the caller keeps the ordered block for comparison. With an odd
  // length the last byte would stay where it is.
  for (size_t i = 0; i + 1 < block.size(); i += 2) std::swap(block[i], block[i + 1]);
  return block;
}

// One key with the record and the printed lines it must lead to. rom_size is in bytes and is also
// what n64_cartridge_info returns.
struct TellingRow {
  uint32_t crc1, crc2;
  int rom_size, ram_type, ram_size;
  const char* title;
  std::vector<std::string> lines;
};

// The rows cover the three save types, two sizes of type 1, a title with a non-ASCII character,
// rows with and without an alternative name, and a cartridge without save memory. ROM sizes are
// printed in units of 1024 bytes, so 12582912 gives 12288KB, while save sizes stay in bytes.
const TellingRow kTellingRows[] = {
    {0x0414CA61, 0x2E57B8AA, 12582912, 1, 512, "007 - GoldenEye (Euro)",
     {"--N64 Cartridge information--", "Title: 007 - GoldenEye (Euro)", "Year: 1997",
      "Publisher: Nintendo", "Serial: NUS-NGEP-(EUR,AUS)", "ROM Size: 12288KB", "RAM Type: EEP",
      "RAM Size: 512B"}},
    {0xC9176D39, 0xEA4779D1, 33554432, 1, 2048, "Banjo-Tooie (Euro)",
     {"--N64 Cartridge information--", "Title: Banjo-Tooie (Euro)", "Year: 2001",
      "Publisher: Nintendo", "Serial: NUS-NB7P-EUR", "ROM Size: 32768KB", "RAM Type: EEP",
      "RAM Size: 2048B"}},
    {0x58FD3F25, 0xD92EAA8D, 16777216, 0, 32768, "1080\u00b0 Snowboarding (Euro)",
     {"--N64 Cartridge information--", "Title: 1080\u00b0 Snowboarding (Euro)", "Year: 1998",
      "Publisher: Nintendo", "Serial: NUS-NTEP-(EUR,AUS)", "ROM Size: 16384KB", "RAM Type: SRAM",
      "RAM Size: 32768B"}},
    {0xBD8E206D, 0x98C35E1C, 16777216, 2, 131072, "Doubutsu no Mori (Jpn)",
     {"--N64 Cartridge information--", "Title: Doubutsu no Mori (Jpn)", "Year: 2001",
      "Publisher: Nintendo", "Alt Name: \u3069\u3046\u3076\u3064\u306e\u68ee",
      "Serial: NUS-NAFJ-JPN", "ROM Size: 16384KB", "RAM Type: FRAM", "RAM Size: 131072B"}},
    // No save memory: no save lines although the save type is 0.
    {0x85C18B16, 0xDF9622AF, 16777216, 0, 0, "64 Oozumou 2 (Jpn)",
     {"--N64 Cartridge information--", "Title: 64 Oozumou 2 (Jpn)", "Year: 1999",
      "Publisher: Bottom Up", "Alt Name: 64\u5927\u76f8\u64b22", "Serial: NUS-NO2J-JPN",
      "ROM Size: 16384KB"}},
};

TEST(N64Identify, TellingRowsInBothByteOrders) {
  for (const TellingRow& row : kTellingRows) {
    SCOPED_TRACE(row.title);
    const std::vector<unsigned char> ordered = header_block(row.crc1, row.crc2);
    for (bool byte_swapped : {false, true}) {
      std::vector<unsigned char> block = byte_swapped ? swapped(ordered) : ordered;
      // Taken before the call, because n64_cartridge_info puts the header in order inside the
      // caller's own buffer.
      const std::vector<unsigned char> before = block;
      n64_pcb pcb;
      EXPECT_EQ(n64_cartridge_info(block.data(), pcb), row.rom_size);
      EXPECT_EQ(pcb.title, row.title);
      EXPECT_EQ(pcb.rom_size, row.rom_size);
      EXPECT_EQ(pcb.ram_type, row.ram_type);
      EXPECT_EQ(pcb.ram_size, row.ram_size);
      EXPECT_EQ(rendered(n64_cartridge_lines(pcb)), row.lines);
      // Only the first 256 bytes are put in order; the rest of the caller's buffer stays as read.
      EXPECT_TRUE(std::equal(block.begin(), block.begin() + kN64HeaderSwapped, ordered.begin()));
      // Compared with the block as read, not with the ordered one: after a swapped read the buffer
      // holds its start in cartridge order and the rest still swapped, and a caller that goes on
      // using it must allow for that.
      EXPECT_TRUE(std::equal(block.begin() + kN64HeaderSwapped, block.end(),
                             before.begin() + kN64HeaderSwapped));
    }
  }
}

TEST(N64Identify, UnknownKeyLeavesRecordUntouched) {
  std::vector<unsigned char> unknown = header_block(0x12345678, 0x9ABCDEF0);
  // A header in 32-bit-swapped order is not recognised either.
  std::vector<unsigned char> word_swapped = header_block(0x0414CA61, 0x2E57B8AA);
  // Makes the block start with 40 12 and turns the first key half around, from 04 14 CA 61 to 61
  // CA 14 04. The second half can stay, since one wrong half is enough to miss the row.
  word_swapped[0] = 0x40;
  word_swapped[1] = 0x12;
  std::swap(word_swapped[0x10], word_swapped[0x13]);
  std::swap(word_swapped[0x11], word_swapped[0x12]);
  for (auto* block : {&unknown, &word_swapped}) {
    n64_pcb pcb;
    pcb.title = "kept";
    pcb.rom_size = 7;
    // The result 0 is the only sign of failure. The record keeps what it held before, so a caller
    // that skips the check would show the previous cartridge.
    EXPECT_EQ(n64_cartridge_info(block->data(), pcb), 0);
    EXPECT_EQ(pcb.title, "kept");
    EXPECT_EQ(pcb.rom_size, 7);
  }
}

TEST(N64Identify, SharedKeyGivesTheEarlierRow) {
  // More than one row of the real table has this key, and the first of them decides. Sorting or
  // regrouping the table could therefore change the title that is shown.
  std::vector<unsigned char> block = header_block(0xD43DA81F, 0x021E1E19);
  n64_pcb pcb;
  EXPECT_EQ(n64_cartridge_info(block.data(), pcb), 33554432);
  EXPECT_EQ(pcb.title, "The Legend of Zelda - Ocarina of Time (USA, Rev. B)");

  // A small table with the key (1, 2) in its first and third rows. Their sizes and titles differ,
  // and the address of the result tells which one was taken.
  const n64_cart_entry rows[] = {
      {4194304, 1, 2, 0, 0, "first", 0, 0, "", "", "", "", ""},
      {8388608, 1, 3, 0, 0, "other key", 1, 512, "", "", "", "", ""},
      {8388608, 1, 2, 0, 0, "second", 1, 512, "", "", "", "", ""},
  };
  EXPECT_EQ(n64_find_entry(rows, 3, 1, 2), &rows[0]);
  EXPECT_EQ(n64_find_entry(rows, 3, 1, 3), &rows[1]);
  // The halves are not interchangeable: (2, 1) must not match a row with (1, 2).
  EXPECT_EQ(n64_find_entry(rows, 3, 2, 1), nullptr);
}

TEST(N64Identify, TextsAreDecodedFromGbk) {
  // "ゴールデンアイ 007": the long vowel mark is A9 60, outside GB2312.
  const n64_cart_entry row = {12582912, 0, 0, 0, 0,
                              "1080\xA1\xE3 Pok\xA8\xA6mon", 1, 512, "", "", "",
                              "\xA5\xB4\xA9\x60\xA5\xEB\xA5\xC7\xA5\xF3\xA5\xA2\xA5\xA4 007", ""};
  n64_pcb pcb;
  // In GBK the degree sign is A1 E3 and the accented e is A8 A6, while the plain letters around
  // them are single bytes. The second byte of A9 60 lies in the ASCII range, so the decoder has to
  // take the pair together and must not treat 60 as a character of its own.
  n64_pcb_from_entry(row, pcb);
  EXPECT_EQ(pcb.title, "1080\u00b0 Pok\u00e9mon");
  EXPECT_EQ(pcb.alt_name, "\u30b4\u30fc\u30eb\u30c7\u30f3\u30a2\u30a4 007");
}

TEST(N64Identify, OptionalLinesAndUnits) {
  n64_pcb pcb;  // empty title, no year, publisher, alt name or serial
  // 9448848 / 1024 is about 9227.4, and the fraction is cut off. The title line appears even when
  // empty, while year, publisher, alternative name and serial leave no line when they are missing.
  pcb.rom_size = 9448848;
  pcb.ram_type = 3;  // no save type text for an unknown type, but the size line stays
  pcb.ram_size = 4096;
  EXPECT_EQ(rendered(n64_cartridge_lines(pcb)),
            std::vector<std::string>({"--N64 Cartridge information--", "Title: ", "ROM Size: 9227KB",
                         "RAM Size: 4096B"}));
}

TEST(N64Identify, SettingsToApply) {
  n64_pcb eep;
  eep.rom_size = 12582912;
  eep.ram_type = 1;
  eep.ram_size = 512;
  const n64_detected_settings s = n64_settings_for(eep);
  EXPECT_TRUE(s.has_save);
  EXPECT_EQ(s.ram_type, 1);
  EXPECT_EQ(s.ram_size, 512);
  EXPECT_EQ(s.rom_size, 12582912);

  n64_pcb none;
  none.rom_size = 16777216;
  // No save size was set, and that has to be enough for has_save to be false. The type cannot
  // tell, because type 0 is SRAM in the rows above.
  EXPECT_FALSE(n64_settings_for(none).has_save);
}

TEST(N64Identify, NotDetectedHint) {
  // The hint is compared letter for letter, including the space before each numbered point, so any
  // change to its wording has to be made here too.
  EXPECT_EQ(rendered(n64_not_detected_lines()),
            std::vector<std::string>({"Can not auto detect cartridge information.", "Make sure:",
                         " 1.Insert a n64 cartridge.", " 2.Turn off anti-virus software.",
                         " 3.Cartrodge damaged or dirty.",
                         " 4.Unknow cartridge(Try to set by yourself).",
                         " 5.Click <info> again to retry."}));
}

}  // namespace
