// The generated cartridge tables: the invariants identification relies on, the quoted rows with
// every field, and well-known cartridges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "gba_table.h"
#include "n64_header.h"
#include "sfc_table.h"

namespace {

TEST(N64Table, EveryRowKeepsTheInvariants) {
  ASSERT_GT(n64_cart_db_rows, 800u);
  // The save sizes that go with each save type.
  const std::multimap<int, int> save_sizes = {{0, 0}, {0, 32768}, {1, 512}, {1, 2048}, {2, 131072}};
  for (std::size_t i = 0; i < n64_cart_db_rows; ++i) {
    const n64_cart_entry& row = n64_cart_db[i];
    SCOPED_TRACE(testing::Message() << "row " << i + 1 << ": " << (row.title ? row.title : "null"));
    EXPECT_NE(row.rom_size, 0u);  // 0 would read as "not found"
    EXPECT_LT(row.rom_size, 1ull << 32);
    EXPECT_LT(row.crc1, 1ull << 32);
    EXPECT_LT(row.crc2, 1ull << 32);
    EXPECT_LT(row.image_id, 1ull << 32);
    EXPECT_LT(row.game_code, 1ull << 32);
    bool size_fits_type = false;
    auto [from, to] = save_sizes.equal_range(row.ram_type);
    for (auto it = from; it != to; ++it) size_fits_type |= it->second == row.ram_size;
    EXPECT_TRUE(size_fits_type) << row.ram_type << " / " << row.ram_size;
    for (const char* text : {row.title, row.chip_note, row.year, row.publisher, row.alt_name,
                             row.serial})
      ASSERT_NE(text, nullptr);
    EXPECT_NE(row.title[0], '\0');
    EXPECT_TRUE(row.year[0] == '\0' || std::strlen(row.year) == 4) << row.year;
    if (row.ram_type != 2) {
      EXPECT_STREQ(row.chip_note, "");
    }
  }
}

// Info on a cartridge carrying any row's key shows the facts of the first row with that key, and
// every text decodes from GBK without a replacement character.
TEST(N64Table, EveryKeyIdentifiesItsFirstRow) {
  for (std::size_t i = 0; i < n64_cart_db_rows; ++i) {
    const n64_cart_entry& row = n64_cart_db[i];
    SCOPED_TRACE(row.title);
    unsigned char header[kN64HeaderSwapped] = {0x80, 0x37, 0x12, 0x40};
    for (int b = 0; b < 4; ++b) {
      header[0x10 + b] = static_cast<unsigned char>(row.crc1 >> (24 - 8 * b));
      header[0x14 + b] = static_cast<unsigned char>(row.crc2 >> (24 - 8 * b));
    }
    const n64_cart_entry* first = n64_find_entry(n64_cart_db, i + 1, uint32_t(row.crc1),
                                                 uint32_t(row.crc2));
    n64_pcb pcb;
    ASSERT_EQ(n64_cartridge_info(header, pcb), int(first->rom_size));
    n64_pcb want;
    n64_pcb_from_entry(*first, want);
    EXPECT_EQ(pcb.title, want.title);
    EXPECT_EQ(pcb.ram_type, first->ram_type);
    EXPECT_EQ(pcb.ram_size, first->ram_size);
    for (const std::string* text : {&pcb.title, &pcb.year, &pcb.publisher, &pcb.alt_name, &pcb.serial})
      EXPECT_EQ(text->find("\uFFFD"), std::string::npos) << *text;
  }
}

std::string bytes(const char* text) { return text; }

TEST(N64Table, QuotedRowsWithEveryField) {
  const n64_cart_entry quoted[] = {
      {12582912, 0x0414CA61, 0x2E57B8AA, 0x9EC14AEB, 0x4E474550, "007 - GoldenEye (Euro)", 1, 512,
       "", "1997", "Nintendo", "", "NUS-NGEP-(EUR,AUS)"},
      {33554432, 0xC9176D39, 0xEA4779D1, 0x1EC12F5A, 0x4E423750, "Banjo-Tooie (Euro)", 1, 2048, "",
       "2001", "Nintendo", "", "NUS-NB7P-EUR"},
      {16777216, 0x58FD3F25, 0xD92EAA8D, 0x75A21679, 0x4E544550, "1080\xA1\xE3 Snowboarding (Euro)",
       0, 32768, "", "1998", "Nintendo", "", "NUS-NTEP-(EUR,AUS)"},
      {16777216, 0xBD8E206D, 0x98C35E1C, 0x9503E3F1, 0x4E41464A, "Doubutsu no Mori (Jpn)", 2,
       131072, "F1 (FLASH 1Mbit 29L1100)", "2001", "Nintendo",
       "\xA4\xC9\xA4\xA6\xA4\xD6\xA4\xC4\xA4\xCE\xC9\xAD", "NUS-NAFJ-JPN"},
      {16777216, 0x85C18B16, 0xDF9622AF, 0xC1BC6FD8, 0x4E4F324A, "64 Oozumou 2 (Jpn)", 0, 0, "",
       "1999", "Bottom Up", "64\xB4\xF3\xCF\xE0\x93\xE4" "2", "NUS-NO2J-JPN"},
  };
  EXPECT_EQ(&n64_cart_db[0],
            n64_find_entry(n64_cart_db, n64_cart_db_rows, 0x0414CA61, 0x2E57B8AA));
  for (const n64_cart_entry& want : quoted) {
    SCOPED_TRACE(want.title);
    const n64_cart_entry* row = n64_find_entry(n64_cart_db, n64_cart_db_rows, uint32_t(want.crc1), uint32_t(want.crc2));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->rom_size, want.rom_size);
    EXPECT_EQ(row->image_id, want.image_id);
    EXPECT_EQ(row->game_code, want.game_code);
    EXPECT_EQ(row->ram_type, want.ram_type);
    EXPECT_EQ(row->ram_size, want.ram_size);
    for (auto field : {&n64_cart_entry::title, &n64_cart_entry::chip_note, &n64_cart_entry::year,
                       &n64_cart_entry::publisher, &n64_cart_entry::alt_name,
                       &n64_cart_entry::serial})
      EXPECT_EQ(bytes(row->*field), bytes(want.*field));
  }
}

TEST(N64Table, OcarinaRowsShareTheirKeyInTheQuotedOrder) {
  const n64_cart_entry* usa = nullptr;
  const n64_cart_entry* jpn = nullptr;
  for (std::size_t i = 0; i < n64_cart_db_rows; ++i) {
    const n64_cart_entry& row = n64_cart_db[i];
    if (row.crc1 != 0xD43DA81F || row.crc2 != 0x021E1E19) continue;
    (usa ? jpn : usa) = &row;
  }
  ASSERT_TRUE(usa && jpn);
  EXPECT_STREQ(usa->title, "The Legend of Zelda - Ocarina of Time (USA, Rev. B)");
  EXPECT_EQ(usa->image_id, 0x3FD2151Eu);
  EXPECT_STREQ(jpn->title, "Zelda no Densetsu - Toki no Ocarina (Jpn, Rev. B)");
  EXPECT_EQ(jpn->image_id, 0x26E73887u);
}

TEST(N64Table, WellKnownCartridges) {
  struct Case {
    uint32_t crc1, crc2;
    const char* title;
    int rom_size, ram_type, ram_size;
  };
  const Case cases[] = {
      {0x635A2BFF, 0x8B022326, "Super Mario 64 (HK, USA)", 8388608, 1, 512},
      {0x3E5055B6, 0x2E92DA52, "Mario Kart 64 (USA, set 1)", 12582912, 1, 512},
      {0xB30ED978, 0x3003C9F9, "F-Zero X (USA)", 16777216, 0, 32768},
      {0x5354631C, 0x03A2DEF0, "The Legend of Zelda - Majora's Mask (USA)", 33554432, 2, 131072},
      {0x65EEE53A, 0xED7D733C, "Paper Mario (USA)", 41943040, 2, 131072},
      {0x30C7AC50, 0x7704072D, "Conker's Bad Fur Day (USA)", 67108864, 1, 2048},
      {0x03571182, 0x892FD06D, "Pok\u00e9mon Stadium 2 (USA)", 67108864, 2, 131072},
      // European editions by their languages.
      {0x1EA26214, 0xE790900F, "Turok - Rage Wars (Euro, English)", 8388608, 0, 0},
      {0x2E0E7749, 0xB8B49D59, "Turok 2 - Seeds of Evil (Euro, English / French / Spanish / Italian)",
       33554432, 0, 0},
      {0xD84EEA84, 0x45B2F1B4, "Shadowgate 64 - Trials of the Four Towers (Euro)", 16777216, 0, 0},
      {0x336364A0, 0x06C8D5BF, "International Superstar Soccer 2000 (Euro, English / German)",
       16777216, 0, 0},
      // Names that once kept a cartridge out: "Shack", "(As)", the other database's title.
      {0xC00CA948, 0x8E60D34B, "South Park - Chef's Luv Shack (Euro)", 16777216, 0, 0},
      {0x1A4D3AD8, 0x59AF7FA9, "Top Gear Rally (Asia)", 8388608, 1, 512},
      {0x2DCFCA60, 0x8354B147, "Yoshi Story ~ Yoshi's Story - International Version (Jpn, USA)",
       16777216, 1, 2048},
      {0x9F8926A5, 0x0587B409, "Tony Hawk's Skateboarding (Euro)", 12582912, 0, 0},
      // The key the Japanese prototype's dump shares.
      {0xBFE23884, 0xEF48EAAF, "SpaceStation Silicon Valley (USA)", 8388608, 1, 512},
      // The prototype no placed dump stands for.
      {0xBC9B2CC3, 0x4ED04DA5, "StarCraft 64 (USA, Proto)", 33554432, 2, 131072},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const n64_cart_entry* row = n64_find_entry(n64_cart_db, n64_cart_db_rows, c.crc1, c.crc2);
    ASSERT_NE(row, nullptr);
    n64_pcb pcb;
    n64_pcb_from_entry(*row, pcb);
    EXPECT_EQ(pcb.title, c.title);
    EXPECT_EQ(pcb.rom_size, c.rom_size);
    EXPECT_EQ(pcb.ram_type, c.ram_type);
    EXPECT_EQ(pcb.ram_size, c.ram_size);
  }
}

TEST(N64Table, DumpsLeftOutAreNotListed) {
  struct Case {
    uint32_t crc1, crc2;
    const char* why;
  };
  const Case cases[] = {
      {0x944FAFC4, 0xB288266A, "Superman (U) (Beta): MAME's prototype is another, larger image"},
      // Clean names of images that MAME lists only as a prototype or a kiosk's cartridge.
      {0xE86415A6, 0x98395B53, "O.D.T. (E)"},
      {0x2655BB70, 0x667D9925, "O.D.T. (U)"},
      {0x39119872, 0x07722E9F, "Pokemon Snap Station (U)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(n64_find_entry(n64_cart_db, n64_cart_db_rows, c.crc1, c.crc2), nullptr) << c.why;
}

// The first row whose serials contain the game code, as the Game Boy Advance lookup finds it.
const gba_cart_entry* gba_row_for(const char* code) {
  for (std::size_t i = 0; i < gba_cart_table_rows; ++i)
    if (std::strstr(gba_cart_table[i].serials, code)) return &gba_cart_table[i];
  return nullptr;
}

TEST(GbaTable, EveryRowKeepsTheInvariants) {
  ASSERT_GT(gba_cart_table_rows, 2000u);
  for (std::size_t i = 0; i < gba_cart_table_rows; ++i) {
    const gba_cart_entry& row = gba_cart_table[i];
    SCOPED_TRACE(row.title);
    EXPECT_NE(row.title[0], '\0');
    EXPECT_NE(row.serials[0], '\0');  // a row nobody can find is not kept
    char* end = nullptr;
    EXPECT_GT(std::strtol(row.rom_size_text, &end, 10), 0);
    EXPECT_EQ(*end, '\0');
    // A save text is a keyword the lookup knows, or empty for a cartridge without save memory.
    const std::string save = row.save_text;
    bool known = save.empty();
    for (const char* keyword : {"gba_sram", "gba_eeprom", "gba_flash"})
      known |= save.rfind(keyword, 0) == 0;
    EXPECT_TRUE(known) << save;
  }
}

// Cartridges with a sensor, a rumble motor or a video mapper carry the keyword of their save memory.
TEST(GbaTable, SpecialCartridgesNameTheirSaveMemory) {
  const struct {
    const char* code;
    const char* save;
  } cases[] = {
      {"U3IE", "gba_eeprom_64k"},  // Boktai: light sensor and clock
      {"KYGE", "gba_eeprom_4k"},   // Yoshi - Topsy-Turvy: tilt sensor
      {"V49E", "gba_sram"},        // Drill Dozer: rumble, FRAM
      {"RZWE", "gba_sram"},        // WarioWare - Twisted!: gyroscope and rumble, FRAM
      {"APIP", "gba_eeprom_4k"},   // no cartridge type in the software list, an EEPROM on its board
      {"MSKE", ""},                // video cartridge, no save memory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const gba_cart_entry* row = gba_row_for(c.code);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->save_text, c.save);
  }
}

// A row found by its key must never report a 0-byte ROM or an unknown mapping.
TEST(SfcTable, EveryRowHasItsFacts) {
  for (std::size_t i = 0; i < sfc_cart_table_rows; ++i) {
    const sfc_cart_entry& row = sfc_cart_table[i];
    SCOPED_TRACE(row.title);
    EXPECT_NE(row.rom_size, 0u);
    EXPECT_GE(row.map_kind, 1u);
    EXPECT_LE(row.map_kind, 3u);
    EXPECT_NE(row.year[0], '\0');
    EXPECT_NE(row.publisher[0], '\0');
  }
}

TEST(GbaTable, QuotedRowsFoundByGameCode) {
  const gba_cart_entry quoted[] = {
      {"2 Game Pack!: Hot Wheels - Stunt Track Challenge + Hot Wheels - World Race (Euro, USA)",
       "200?", "DSI Games", "AGB-BQJE-USA, AGB-BQJP", "16777216", ""},
      {"Ace Lightning (Euro)", "2002", "BBC Worldwide", "AGB-ALXP-UKV", "4194304", "gba_eeprom_4k"},
      {"Advance Wars (Euro)", "2001", "Nintendo", "AGB-AWRP-EUR", "8388608", "gba_flash"},
      {"Mother 3 (Jpn)", "2006", "Nintendo", "AGB-A3UJ-JPN", "33554432", "gba_flash_512"},
      {"Zooo (Euro)", "2005", "Ignition Entertainment", "AGB-BMZP-EUR", "8388608",
       "gba_eeprom_64k"},
  };
  const char* codes[] = {"BQJP", "ALXP", "AWRP", "A3UJ", "BMZP"};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(codes[i]);
    const gba_cart_entry* row = gba_row_for(codes[i]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(0, std::memcmp(row, &quoted[i], sizeof *row)) << row->title;
  }
}

}  // namespace
