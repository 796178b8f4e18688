// Game Boy Advance identification: logo check, then the table row whose serials hold the game code.
#pragma once
#include <string>

struct gba_pcb {
  std::string title;  // UTF-8, as every text of the records
  std::string year;
  std::string publisher;
  std::string serials;  // e.g. "AGB-BQJE-USA, AGB-BQJP"
  int rom_size;
  int save_size;  // 0 = none
  int save_kind;  // 0 SRAM (or none), 1 flash, 2 EEPROM
};

constexpr unsigned kGbaLogoOffset = 4;
constexpr unsigned kGbaLogoSize = 156;
constexpr unsigned kGbaGameCodeOffset = 0xAC;
constexpr unsigned kGbaGameCodeSize = 4;
constexpr unsigned kGbaHeaderEnd = 0xB0;  // rom must hold at least this many bytes

extern const unsigned char kGbaLogo[kGbaLogoSize];

// -1 when the logo differs; otherwise 0, with pcb filled when a row was found and untouched when not.
int gba_cartridge_info(unsigned char* rom, gba_pcb* pcb);
