/*
 * Game Boy bus access: reads go through usb_read_rom, while writes become command sectors handed
 * to cart_cmd. f_gb_init points the p_gb_ slots at these functions before it sends the init
 * command, and f_gb_flash_cfg later exchanges only the flash writer.
 */
#include "gb_bus.h"

#include "cart_cmd.h"
#include "slots.h"
#include "usb.h"

namespace {
constexpr uint8_t kOpRamWrite = 0x0C;
constexpr uint8_t kOpByteWrite = 0x0D;
constexpr uint8_t kOpFlash29f = 0x0E;
constexpr uint8_t kOpFlash29lv = 0x0F;

// Every command: 16-bit address in bytes 3 and 4; a byte write's value in byte 5, a block
// write's length in bytes 5 and 6 and its data from byte 7.
constexpr unsigned kAddrAt = 3;
constexpr unsigned kValueAt = 5;
constexpr unsigned kLenAt = 5;
constexpr unsigned kDataAt = 7;
// A full chunk fills bytes 7 to 486 of its sector, clear of the CRC trailer in bytes 510 and 511.
constexpr unsigned kChunk = 480;

// Save RAM and flash writes share one layout.
cart_cmd::BlockLayout block_layout(uint8_t op) {
  return {sector::kGroupGb, op, kAddrAt, 2, 0xFFFF, kLenAt, 2, kDataAt, kChunk};
}
}  // namespace

int f_gb_init() {
  p_gb_cpu_read = f_gb_cpu_read;
  p_gb_cpu_write = f_gb_cpu_write;
  p_gb_ram_write = f_gb_sram_write;
  // 29F is the default, so another init undoes an earlier choice of 29LV.
  p_gb_cpu_flash = f_gb_cpu_flash_29f;
  return int(cart_cmd::send_plain(sector::kGroupGb, sector::kOpInit));
}

int f_gb_cpu_read(int address, unsigned char* destination, int length) {
  // Checked before the cast: as unsigned, -1 would ask for about 4 GB.
  if (length < 0) return 0;
  return int(usb_read_rom(unsigned(address), destination, unsigned(length)));
}

int f_gb_cpu_write(int* addresses, int* values, int count) {
  if (count <= 0) return 0;
  return int(cart_cmd::send_sectors(sector::kGroupGb, kOpByteWrite, unsigned(count), [&](uint8_t* s, unsigned i) {
    sector::put_le16(s + kAddrAt, uint32_t(addresses[i]));
    // Only the low 8 bits travel: 0x1FF goes out as 0xFF.
    s[kValueAt] = uint8_t(values[i]);
  }));
}

int f_gb_sram_write(int address, unsigned char* source, int length) {
  return int(cart_cmd::send_blocks(block_layout(kOpRamWrite), address, source, length));
}

int f_gb_cpu_flash_29f(int address, unsigned char* source, int length) {
  return int(cart_cmd::send_blocks(block_layout(kOpFlash29f), address, source, length, cart_cmd::ChunkHead::enciphered));
}

int f_gb_cpu_flash_29lv(int address, unsigned char* source, int length) {
  return int(cart_cmd::send_blocks(block_layout(kOpFlash29lv), address, source, length, cart_cmd::ChunkHead::enciphered));
}

int f_gb_flash_cfg(int use_29lv) {
  p_gb_cpu_flash = use_29lv ? f_gb_cpu_flash_29lv : f_gb_cpu_flash_29f;
  return 0;
}
