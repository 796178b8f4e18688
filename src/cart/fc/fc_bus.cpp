/*
 * Translates Famicom bus calls into command sectors and installs them behind the p_nes_ function
 * pointers. f_fc_init has to run before those pointers are used. Byte writes take one sector per
 * address and value pair, flash writes are cut into chunks by send_blocks, and reads go straight
 * to usb_read_rom without a command sector.
 */
#include "fc_bus.h"

#include "cart_cmd.h"
#include "slots.h"
#include "usb.h"

namespace {
enum Op : uint8_t {
  kOpCpuWrite = 0x05,
  kOpCpuWriteFlash = 0x06,
  kOpPpuWrite = 0x08,
  kOpPrgFlash = 0x09,
  kOpChrFlash = 0x0A,
  kOpFlashCfg = 0x0B,
};

// Byte 3 stays zero; a 32-bit address from byte 4, a 32-bit length from byte 8, data from byte 12.
constexpr unsigned kAddrAt = 4;
constexpr unsigned kLenAt = 8;
constexpr unsigned kDataAt = 12;
// Addresses wrap at 64 KB: 0x18000 is sent as 0x8000.
constexpr uint32_t kAddrMask = 0xFFFF;
constexpr unsigned kChunk = 480;
constexpr unsigned kCfgValues = 4;
constexpr unsigned kCfgSlot = 4;

// Both arrays must hold count entries. The test comes before the cast, since a negative count
// would become a huge number of sectors.
int byte_writes(uint8_t op, int* addresses, int* values, int count) {
  if (count <= 0) return 0;
  return int(cart_cmd::send_sectors(sector::kGroupFc, op, unsigned(count), [&](uint8_t* s, unsigned i) {
    sector::put_le32(s + kAddrAt, uint32_t(addresses[i]) & kAddrMask);
    sector::put_le32(s + kLenAt, 1);
    s[kDataAt] = uint8_t(values[i]);
  }));
}

// 1000 bytes at 0xC000 go out as 480 at 0xC000, 480 at 0xC1E0 and 40 at 0xC3C0. Sending the same
// buffer again would encipher its chunk heads twice, so a repeat needs the original bytes.
int flash_write(uint8_t op, int address, unsigned char* source, int length) {
  cart_cmd::BlockLayout layout{sector::kGroupFc, op, kAddrAt, 4, kAddrMask, kLenAt, 4, kDataAt, kChunk};
  return int(cart_cmd::send_blocks(layout, address, source, length, cart_cmd::ChunkHead::enciphered_kept));
}
}  // namespace

// The pointers are set before the init command goes out, so they are in place whatever count it
// returns. CPU and PPU reads share one function.
int f_fc_init() {
  p_nes_cpu_read = f_nes_rom_read;
  p_nes_ppu_read = f_nes_rom_read;
  p_nes_cpu_write = f_kazzo_cpu_write;
  p_nes_cpu_write_flash = f_kazzo_cpu_write_flash;
  p_nes_ppu_write = f_kazzo_ppu_write;
  p_nes_prg_flash = f_fc_kazzo_prg_flash;
  p_nes_chr_flash = f_fc_kazzo_chr_flash;
  return int(cart_cmd::send_plain(sector::kGroupFc, sector::kOpInit));
}

int f_nes_rom_read(int address, unsigned char* destination, int length) {
  // Stops a negative length from turning into a huge unsigned one; a length of 0 is still passed
  // on.
  if (length < 0) return 0;
  return int(usb_read_rom(unsigned(address), destination, unsigned(length)));
}

int f_kazzo_cpu_write(int* addresses, int* values, int count) { return byte_writes(kOpCpuWrite, addresses, values, count); }
int f_kazzo_cpu_write_flash(int* addresses, int* values, int count) {
  return byte_writes(kOpCpuWriteFlash, addresses, values, count);
}
int f_kazzo_ppu_write(int* addresses, int* values, int count) { return byte_writes(kOpPpuWrite, addresses, values, count); }

int f_fc_kazzo_prg_flash(int address, unsigned char* source, int length) {
  return flash_write(kOpPrgFlash, address, source, length);
}
int f_fc_kazzo_chr_flash(int address, unsigned char* source, int length) {
  return flash_write(kOpChrFlash, address, source, length);
}

// values must hold four entries. Each takes a 4-byte slot, at bytes 12, 16, 20 and 24, with the
// upper half zero; the address and length fields stay zero.
int f_fc_flash_cfg(int* values) {
  return int(cart_cmd::send_sectors(sector::kGroupFc, kOpFlashCfg, 1, [&](uint8_t* s, unsigned) {
    for (unsigned i = 0; i < kCfgValues; ++i) sector::put_le32(s + kDataAt + kCfgSlot * i, uint32_t(values[i]) & 0xFFFF);
  }));
}
