/*
 * Turns Famicom bus writes into command sectors of one group, sending each call's sectors as one
 * batch, while reads go through usb_read_rom. Callers that use the shared p_nes slots need
 * f_fc_init first: it points them at the functions here and then sends the init command.
 */
#include "fc_bus.h"

#include "byte_order.h"
#include "command_batch.h"
#include "fc_protocol.h"
#include "slots.h"
#include "usb.h"

namespace {
using namespace fc_protocol;

// The address field is four bytes wide, but only the low 16 bits are sent: 0x18000 goes out as
// 0x8000.
constexpr uint32_t kAddrMask = 0xFFFF;

// Three pairs become three sectors, each with an address, a length of 1 and one value, in array
// order. The count is tested before the cast, which would turn -1 into 4294967295 sectors.
int byte_writes(uint8_t op, int* addresses, int* values, int count) {
  if (count <= 0) return 0;
  return int(batch::send_sectors(kGroup, op, unsigned(count), [&](uint8_t* s, unsigned i) {
    bytes::put_le32(s + kAddrAt, uint32_t(addresses[i]) & kAddrMask);
    bytes::put_le32(s + kLenAt, 1);
    s[kDataAt] = uint8_t(values[i]);
  }));
}

int flash_write(uint8_t op, int address, unsigned char* source, int length) {
  batch::BlockLayout layout{kGroup, op, kAddrAt, 4, kAddrMask, kLenAt, 4, kDataAt, kChunk};
  // The caller's buffer comes back with enciphered chunk heads, so writing the same data again
  // needs a fresh copy.
  return int(batch::send_blocks(layout, address, source, length, batch::ChunkHead::enciphered_kept));
}
}  // namespace

int f_fc_init() {
  // Both read slots take one function, since the address is a file offset for either bus.
  p_nes_cpu_read = f_nes_rom_read;
  p_nes_ppu_read = f_nes_rom_read;
  p_nes_cpu_write = f_kazzo_cpu_write;
  p_nes_cpu_write_flash = f_kazzo_cpu_write_flash;
  p_nes_ppu_write = f_kazzo_ppu_write;
  p_nes_prg_flash = f_fc_kazzo_prg_flash;
  p_nes_chr_flash = f_fc_kazzo_chr_flash;
  return int(batch::send_one(kGroup, kInit));
}

int f_nes_rom_read(int address, unsigned char* destination, int length) {
  if (length < 0) return 0;
  return int(usb_read_rom(unsigned(address), destination, unsigned(length)));
}

int f_kazzo_cpu_write(int* addresses, int* values, int count) { return byte_writes(kCpuWrite, addresses, values, count); }
int f_kazzo_cpu_write_flash(int* addresses, int* values, int count) {
  return byte_writes(kCpuWriteFlash, addresses, values, count);
}
int f_kazzo_ppu_write(int* addresses, int* values, int count) { return byte_writes(kPpuWrite, addresses, values, count); }

int f_fc_kazzo_prg_flash(int address, unsigned char* source, int length) {
  return flash_write(kPrgFlash, address, source, length);
}
int f_fc_kazzo_chr_flash(int address, unsigned char* source, int length) {
  return flash_write(kChrFlash, address, source, length);
}

int f_fc_flash_cfg(int* values) {
  return int(batch::send_sectors(kGroup, kFlashCfg, 1, [&](uint8_t* s, unsigned) {
    // The values array must hold at least kCfgValues entries; each goes into its own slot,
    // kCfgSlot bytes after the one before.
    for (unsigned i = 0; i < kCfgValues; ++i) bytes::put_le32(s + kDataAt + kCfgSlot * i, uint32_t(values[i]) & 0xFFFF);
  }));
}
