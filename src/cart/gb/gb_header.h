// Game Boy and Game Boy Color cartridge header: logo check, title, type, ROM and RAM sizes.
#pragma once
#include <string>

struct gb_pcb {
  std::string title;  // UTF-8, as every text of the records
  std::string type_name;
  int rom_size;
  int ram_size;     // 0 = none
  int mapper_kind;  // 0 none, 1 MBC1, 3 MBC3, 5 every other type
};

// Header bytes used, offsets in the first ROM bank.
constexpr unsigned kGbLogoOffset = 0x104;
constexpr unsigned kGbLogoSize = 48;
constexpr unsigned kGbTitleOffset = 0x134;
constexpr unsigned kGbTitleSize = 16;
constexpr unsigned kGbTypeOffset = 0x147;
constexpr unsigned kGbRomSizeOffset = 0x148;
constexpr unsigned kGbRamSizeOffset = 0x149;
constexpr unsigned kGbHeaderEnd = 0x150;  // rom must hold at least this many bytes

extern const unsigned char kGbLogo[kGbLogoSize];

// Fills pcb from the header and returns 0; -1 when the logo differs (pcb untouched).
int gb_cartridge_info(unsigned char* rom, gb_pcb* pcb);
