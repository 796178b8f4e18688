/*
 * Recognises a Game Boy image by its logo bytes, then fills a gb_pcb from the header. The title is
 * converted to UTF-8, the type byte is looked up in a table, and two helpers turn the size codes
 * into bytes. Without a matching logo the result is -1 and pcb stays untouched. The buffer must
 * reach past the last header offset read, as no length is passed in.
 */
#include "gb_header.h"

#include <cstring>
#include <string>

#include "text_utf8.h"

const unsigned char kGbLogo[kGbLogoSize] = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E,
};

namespace {
struct CartType {
  unsigned char code;
  const char* name;
  int mapper_kind;
};

// Many listed types carry this value too, MBC2 and MBC5 among them, so a mapper_kind of 5 does not
// show whether the code was found.
constexpr int kOtherMapper = 5;

// Each code appears once, so row order does not matter; the lookup stops at the first match and
// would never reach a second row for the same code.
constexpr CartType kTypes[] = {
    {0x00, "ROM ONLY", 0},
    {0x01, "ROM+MBC1", 1},
    {0x02, "ROM+MBC1+RAM", 1},
    {0x03, "ROM+MBC1+RAM+BATT", 1},
    {0x05, "ROM+MBC2", 5},
    {0x06, "ROM+MBC2+BATTERY", 5},
    {0x08, "ROM+RAM", 0},
    {0x09, "ROM+RAM+BATTERY", 0},
    {0x0B, "ROM+MMMO1", 0},
    {0x0C, "ROM+MMMO1+SRAM", 0},
    {0x0D, "ROM+MMMO1+SRAM+BATT", 0},
    {0x0F, "ROM+MBC3+TIMER+BATT", 3},
    {0x10, "ROM+MBC3+TIMER+RAM+BAT", 3},
    {0x11, "ROM+MBC3", 3},
    {0x12, "ROM+MBC3+RAM", 3},
    {0x13, "ROM+MBC3+RAM+BATT", 3},
    {0x15, "ROM+MBC4", 5},
    {0x16, "ROM+MBC4+RAM", 5},
    {0x17, "ROM+MBC4+RAM+BATTERY", 5},
    {0x19, "ROM+MBC5", 5},
    {0x1A, "ROM+MBC5+RAM", 5},
    {0x1B, "ROM+MBC5+RAM+BATT", 5},
    {0x1C, "ROM+MBC5+RUMBLE", 5},
    {0x1D, "ROM+MBC5+RUMBLE+SRAM", 5},
    {0x1E, "ROM+MBC5+RUMBLE+SRAM+BATT", 5},
    {0x1F, "Pocket Camera", 5},
    {0x22, "ROM+MBC7+BATT", 5},
    {0x55, "GameGenie", 5},
    {0x56, "GameShark V3.0", 5},
    {0xFC, "POCKET CAMERA", 5},
    {0xFD, "Bandai TAMA5", 5},
    {0xFE, "Hudson HuC-3", 5},
    {0xFF, "HuC1+RAM+BATTERY", 5},
};

// Codes 1 to 8 double 32 KiB that many times: 5 gives 32768 << 5 = 1048576 bytes. Code 0 and codes
// outside both ranges give 32768.
int rom_size_of(unsigned char code) {
  if (code >= 1 && code <= 8) return 32768 << code;
  if (code >= 0x52 && code <= 0x54) return 2097152;
  return 32768;
}

// The sizes do not rise with the code: 4 gives 131072 bytes but 5 gives 65536. Code 0 and codes
// above 5 give 0.
int ram_size_of(unsigned char code) {
  switch (code) {
    case 1:
    case 2: return 8192;
    case 3: return 32768;
    case 4: return 131072;
    case 5: return 65536;
    default: return 0;
  }
}
}  // namespace

int gb_cartridge_info(unsigned char* rom, gb_pcb* pcb) {
  if (memcmp(rom + kGbLogoOffset, kGbLogo, kGbLogoSize) != 0) return -1;
  pcb->title = text_to_utf8("UTF-8", reinterpret_cast<const char*>(rom + kGbTitleOffset), kGbTitleSize);
  unsigned char code = rom[kGbTypeOffset];
  // The fallback is set first and replaced on a match. The code is appended in decimal, so the
  // unlisted 0x20 ends the text with 32.
  pcb->type_name = "Unknow Cartridge Type" + std::to_string(code);
  pcb->mapper_kind = kOtherMapper;
  for (const CartType& t : kTypes) {
    if (t.code != code) continue;
    pcb->type_name = t.name;
    pcb->mapper_kind = t.mapper_kind;
    break;
  }
  pcb->rom_size = rom_size_of(rom[kGbRomSizeOffset]);
  pcb->ram_size = ram_size_of(rom[kGbRamSizeOffset]);
  return 0;
}
