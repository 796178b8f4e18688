/*
 * Carries Game Boy bus traffic: reads go through usb_read_rom, writes leave as command sectors.
 * f_gb_init fills the shared p_gb slots and then sends the init command. The flash slot can be
 * switched afterwards with f_gb_flash_cfg, and another f_gb_init puts it back to 29F.
 */
#include "gb_bus.h"

#include "byte_order.h"
#include "command_batch.h"
#include "gb_protocol.h"
#include "slots.h"
#include "usb.h"

namespace {
using namespace gb_protocol;

// Save RAM and flash writes share one layout.
batch::BlockLayout block_layout(uint8_t op) { return {kGroup, op, kAddrAt, 2, 0xFFFF, kLenAt, 2, kDataAt, kChunk}; }
}  // namespace

int f_gb_init() {
  p_gb_cpu_read = f_gb_cpu_read;
  p_gb_cpu_write = f_gb_cpu_write;
  p_gb_ram_write = f_gb_sram_write;
  p_gb_cpu_flash = f_gb_cpu_flash_29f;
  return int(batch::send_one(kGroup, kInit));
}

int f_gb_cpu_read(int address, unsigned char* destination, int length) {
  // The cast below would turn a length of -1 into 4294967295.
  if (length < 0) return 0;
  return int(usb_read_rom(unsigned(address), destination, unsigned(length)));
}

// Each pair takes a sector of its own, in array order, and all of them leave in one batch.
int f_gb_cpu_write(int* addresses, int* values, int count) {
  if (count <= 0) return 0;
  return int(batch::send_sectors(kGroup, kByteWrite, unsigned(count), [&](uint8_t* s, unsigned i) {
    bytes::put_le16(s + kAddrAt, uint32_t(addresses[i]));
    s[kValueAt] = uint8_t(values[i]);
  }));
}

int f_gb_sram_write(int address, unsigned char* source, int length) {
  return int(batch::send_blocks(block_layout(kRamWrite), address, source, length));
}

int f_gb_cpu_flash_29f(int address, unsigned char* source, int length) {
  return int(batch::send_blocks(block_layout(kFlash29f), address, source, length, batch::ChunkHead::enciphered));
}

int f_gb_cpu_flash_29lv(int address, unsigned char* source, int length) {
  return int(batch::send_blocks(block_layout(kFlash29lv), address, source, length, batch::ChunkHead::enciphered));
}

int f_gb_flash_cfg(int use_29lv) {
  // Sends nothing to the device; the choice takes effect with the next call through the slot.
  p_gb_cpu_flash = use_29lv ? f_gb_cpu_flash_29lv : f_gb_cpu_flash_29f;
  return 0;
}
