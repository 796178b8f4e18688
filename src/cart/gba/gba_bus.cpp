/*
 * Turns Game Boy Advance bus and save requests into command sectors, and fetches what the device
 * answers. A save read sends its command first and then reads the answer file, while a ROM read
 * sets the bus address and then reads DUMP.ROM; swapping either pair would fetch data for an
 * earlier request. Writers carry their data in the command sectors themselves. Callers reach these
 * functions through shared pointers: f_gba_init installs the defaults, and f_gba_save_cfg later
 * exchanges the save reader and writer together.
 */
#include "gba_bus.h"

#include <algorithm>
#include <cstring>

#include "byte_order.h"
#include "command_batch.h"
#include "gba_protocol.h"
#include "slots.h"
#include "usb.h"

namespace {
using namespace gba_protocol;

constexpr uint32_t kMask16 = 0xFFFF;
constexpr uint32_t kMask24 = 0xFFFFFF;
constexpr unsigned kEepBlock = 2 * kEepHalf;

// One command with an address (masked to what the device takes) and a 16-bit length.
unsigned send_addressed(uint8_t op, uint32_t address, uint32_t mask, unsigned length) {
  return batch::send_sectors(kGroup, op, 1, [&](uint8_t* s, unsigned) {
    bytes::put_le32(s + kAddrAt, address & mask);
    bytes::put_le16(s + kLenAt, length);
  });
}

// Read command per step, then the step's answer from V-DRIVER.DMP; results are not looked at.
int stepped_read(uint8_t op, int address, unsigned char* destination, int length) {
  // A length of 10000 goes out as steps of 4096, 4096 and 1808 bytes. With zero or a negative
  // length the loop never runs, and that length is returned as it came.
  for (int done = 0; done < length;) {
    unsigned step = std::min(kReadStep, unsigned(length - done));
    send_addressed(op, uint32_t(address + done), kMask24, step);
    usb_read_dmp(kAnswerOffset, destination + done, step);
    done += int(step);
  }
  return length;
}

int whole_read(uint8_t op, int address, unsigned char* destination, int length) {
  // A negative length must stop here, because the conversion to unsigned below would turn it into
  // a huge one. Unlike stepped_read, this returns what the answer read reports.
  if (length < 0) return 0;
  send_addressed(op, uint32_t(address), kMask16, unsigned(length));
  return int(usb_read_dmp(kAnswerOffset, destination, unsigned(length)));
}

int chunked_write(uint8_t op, uint32_t mask, int address, unsigned char* source, int length) {
  // The mask limits the address sent with each chunk: 16 bits for SRAM and 64k flash, 24 bits for
  // 128k flash.
  batch::BlockLayout layout{kGroup, op, kAddrAt, 4, mask, kLenAt, 2, kDataAt, kWriteChunk};
  return int(batch::send_blocks(layout, address, source, length));
}

// One EEPROM sector: 32-bit address or offset, no length, 256 data bytes.
unsigned send_eep_half(uint8_t op, uint32_t address, const unsigned char* data) {
  return batch::send_sectors(kGroup, op, 1, [&](uint8_t* s, unsigned) {
    bytes::put_le32(s + kAddrAt, address);
    // Copies a full half whatever the caller holds, so data must have kEepHalf readable bytes.
    memcpy(s + kDataAt, data, kEepHalf);
  });
}
}  // namespace

int f_gba_init() {
  // The pointers are set before the command is sent, so they are in place even when sending fails.
  p_gba_cpu_read = f_gba_cpu_read;
  p_gba_cpu_write = f_gba_cpu_write;
  p_gba_save_read = f_gba_sram_read;
  p_gba_save_write = f_gba_sram_write;
  p_gba_cpu_flash = f_gba_cpu_flash_intel28f;
  return int(batch::send_one(kGroup, kInit));
}

int f_gba_set_address(int address) { return int(send_addressed(kSetAddress, uint32_t(address), kMask24, 0)); }

int f_gba_cpu_read(int address, unsigned char* destination, int length) {
  f_gba_set_address(address);
  if (length < 0) return 0;
  // The ROM file is read from offset 0 for every address; the position comes from the address
  // command above.
  return int(usb_read_rom(0, destination, unsigned(length)));
}

int f_gba_cpu_write(int* addresses, int* values, int count) {
  if (count <= 0) return 0;
  return int(batch::send_sectors(kGroup, kBusWrite, unsigned(count), [&](uint8_t* s, unsigned i) {
    bytes::put_le32(s + kAddrAt, uint32_t(addresses[i]));
    // The value travels in the field where other commands carry their length.
    bytes::put_le16(s + kLenAt, uint32_t(values[i]));
  }));
}

int f_gba_sram_read(int address, unsigned char* destination, int length) {
  return stepped_read(kSramRead, address, destination, length);
}
int f_gba_flash64k_read(int address, unsigned char* destination, int length) {
  return stepped_read(kFlash64kRead, address, destination, length);
}
int f_gba_flash128k_read(int address, unsigned char* destination, int length) {
  return stepped_read(kFlash128kRead, address, destination, length);
}

int f_gba_eep512b_read(int address, unsigned char* destination, int length) {
  return whole_read(kEep512bRead, address, destination, length);
}
int f_gba_eep8k_read(int address, unsigned char* destination, int length) {
  return whole_read(kEep8kRead, address, destination, length);
}

int f_gba_sram_write(int address, unsigned char* source, int length) {
  return chunked_write(kSramWrite, kMask16, address, source, length);
}
int f_gba_flash64k_write(int address, unsigned char* source, int length) {
  return chunked_write(kFlash64kWrite, kMask16, address, source, length);
}
int f_gba_flash128k_write(int address, unsigned char* source, int length) {
  return chunked_write(kFlash128kWrite, kMask24, address, source, length);
}

int f_gba_eep512b_write(int, unsigned char* source, int length) {
  // The address is ignored: one block is written from EEPROM address 0, and source bytes past the
  // first 512 are not sent.
  if (length < int(kEepBlock)) return 0;
  send_eep_half(kEep512bWrite, 0, source);
  return int(send_eep_half(kEep512bWrite, kEepHalf, source + kEepHalf));
}

int f_gba_eep8k_write_512b(int address, unsigned char* source) {
  send_eep_half(kEep8kWrite, uint32_t(address) & kMask16, source);
  // The mask is applied after the half is added, so each sector's address stays within 16 bits.
  // Address 0x0600 gives sectors at 0x0600 and 0x0700.
  return int(send_eep_half(kEep8kWrite, uint32_t(address + int(kEepHalf)) & kMask16, source + kEepHalf));
}

int f_gba_eep8k_write(int address, unsigned char* source, int length) {
  if (length < int(kEepBlock)) return 0;
  // With length 1300, full blocks go out at offsets 0 and 512, then the remaining 276 bytes are
  // followed by 236 bytes of 0xFF.
  for (int offset = 0; offset < length; offset += int(kEepBlock)) {
    unsigned rest = unsigned(length - offset);
    if (rest >= kEepBlock) {
      f_gba_eep8k_write_512b(address + offset, source + offset);
      continue;
    }
    // The last block is partial: what lies beyond the caller's data goes out as erased bytes.
    unsigned char block[kEepBlock];
    memset(block, 0xFF, sizeof block);
    memcpy(block, source + offset, rest);
    f_gba_eep8k_write_512b(address + offset, block);
  }
  return length;
}

int f_gba_sram_erase() { return int(batch::send_one(kGroup, kSramErase)); }

int f_gba_cpu_flash_intel28f(int, unsigned char*, int) { return 0; }

int f_gba_flash_cfg(int enable) {
  if (enable) p_gba_cpu_flash = f_gba_cpu_flash_intel28f;
  return 0;
}

int f_gba_save_cfg(int kind) {
  struct Pair {
    read_fn read;
    block_write_fn write;
  };
  // Indexed by GbaSaveCfg, so the rows must keep the order of that enum.
  static const Pair kPairs[] = {
      {f_gba_sram_read, f_gba_sram_write},
      {f_gba_flash64k_read, f_gba_flash64k_write},
      {f_gba_flash128k_read, f_gba_flash128k_write},
      {f_gba_eep512b_read, f_gba_eep512b_write},
      {f_gba_eep8k_read, f_gba_eep8k_write},
  };
  // An unknown kind leaves the current pair in place and returns 0, just as a valid kind does.
  if (kind < 0 || kind >= int(sizeof kPairs / sizeof kPairs[0])) return 0;
  p_gba_save_read = kPairs[kind].read;
  p_gba_save_write = kPairs[kind].write;
  return 0;
}
