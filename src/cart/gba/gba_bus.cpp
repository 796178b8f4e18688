/*
 * Game Boy Advance ROM, bus and save access over USB command sectors. A save read sends a command
 * and then fetches the answer with usb_read_dmp; a ROM read sets the address and then uses
 * usb_read_rom. The public save functions mostly pick an opcode and leave the transfer to shared
 * helpers. f_gba_init fills the p_gba_ slots with SRAM as the save kind, so f_gba_save_cfg has to
 * run after it to select another.
 */
#include "gba_bus.h"

#include <algorithm>
#include <cstring>

#include "cart_cmd.h"
#include "slots.h"
#include "usb.h"

namespace {
enum Op : uint8_t {
  kOpSetAddress = 0x06,
  kOpSramErase = 0x07,
  kOpFlash64kRead = 0x08,
  kOpFlash128kRead = 0x09,
  kOpFlash64kWrite = 0x0A,
  kOpFlash128kWrite = 0x0B,
  kOpEep512bRead = 0x0C,
  kOpEep8kRead = 0x0D,
  kOpEep512bWrite = 0x0E,
  kOpEep8kWrite = 0x0F,
  kOpSramWrite = 0x10,
  kOpSramRead = 0x11,
  kOpBusWrite = 0x13,
};

// Every command: byte 3 zero, address from byte 4, length (or bus value) in bytes 8 and 9, data from 12.
constexpr unsigned kAddrAt = 4;
constexpr unsigned kLenAt = 8;
constexpr unsigned kDataAt = 12;
// The masks drop the high address bits: 0x0E001234 becomes 0x1234 under kMask16, and 0x08123456
// becomes 0x123456 under kMask24.
constexpr uint32_t kMask16 = 0xFFFF;
constexpr uint32_t kMask24 = 0xFFFFFF;

constexpr unsigned kReadStep = 4096;
constexpr unsigned kWriteChunk = 256;
constexpr unsigned kEepHalf = 256;
constexpr unsigned kEepBlock = 2 * kEepHalf;

// One command with an address (masked to what the device takes) and a 16-bit length.
unsigned send_addressed(uint8_t op, uint32_t address, uint32_t mask, unsigned length) {
  return cart_cmd::send_sectors(sector::kGroupGba, op, 1, [&](uint8_t* s, unsigned) {
    sector::put_le32(s + kAddrAt, address & mask);
    sector::put_le16(s + kLenAt, length);
  });
}

// Read command per step, then the step's answer from V-DRIVER.DMP; results are not looked at.
int stepped_read(uint8_t op, int address, unsigned char* destination, int length) {
  // A length of 10000 is read in steps of 4096, 4096 and 1808 bytes. Zero or a negative length
  // sends nothing.
  for (int done = 0; done < length;) {
    unsigned step = std::min(kReadStep, unsigned(length - done));
    // Every step's answer is read from the same offset, so each command must be followed by its
    // own read before the next one is sent.
    send_addressed(op, uint32_t(address + done), kMask24, step);
    usb_read_dmp(kAnswerOffset, destination + done, step);
    done += int(step);
  }
  return length;
}

// Unlike stepped_read, this cuts the address to 16 bits and returns what usb_read_dmp reports, not
// the length asked for.
int whole_read(uint8_t op, int address, unsigned char* destination, int length) {
  if (length < 0) return 0;
  send_addressed(op, uint32_t(address), kMask16, unsigned(length));
  return int(usb_read_dmp(kAnswerOffset, destination, unsigned(length)));
}

// The address field is 4 bytes wide for every save kind; mask decides how many of its bits can be
// non-zero.
int chunked_write(uint8_t op, uint32_t mask, int address, unsigned char* source, int length) {
  cart_cmd::BlockLayout layout{sector::kGroupGba, op, kAddrAt, 4, mask, kLenAt, 2, kDataAt, kWriteChunk};
  return int(cart_cmd::send_blocks(layout, address, source, length));
}

// One EEPROM sector: 32-bit address or offset, no length, 256 data bytes.
unsigned send_eep_half(uint8_t op, uint32_t address, const unsigned char* data) {
  return cart_cmd::send_sectors(sector::kGroupGba, op, 1, [&](uint8_t* s, unsigned) {
    // Written unmasked, so the callers must cut the address to the range they want.
    sector::put_le32(s + kAddrAt, address);
    memcpy(s + kDataAt, data, kEepHalf);
  });
}
}  // namespace

int f_gba_init() {
  p_gba_cpu_read = f_gba_cpu_read;
  p_gba_cpu_write = f_gba_cpu_write;
  p_gba_save_read = f_gba_sram_read;
  p_gba_save_write = f_gba_sram_write;
  p_gba_cpu_flash = f_gba_cpu_flash_intel28f;
  // The slots are already set at this point, so they stay filled even when the command can't be
  // sent.
  return int(cart_cmd::send_plain(sector::kGroupGba, sector::kOpInit));
}

int f_gba_set_address(int address) { return int(send_addressed(kOpSetAddress, uint32_t(address), kMask24, 0)); }

int f_gba_cpu_read(int address, unsigned char* destination, int length) {
  // The read below asks for offset 0, so the position comes from this command alone. It goes out
  // even for a negative length, which then reads nothing.
  f_gba_set_address(address);
  if (length < 0) return 0;
  return int(usb_read_rom(0, destination, unsigned(length)));
}

int f_gba_cpu_write(int* addresses, int* values, int count) {
  if (count <= 0) return 0;
  // One sector per pair, all in one batch; both arrays must hold count entries.
  return int(cart_cmd::send_sectors(sector::kGroupGba, kOpBusWrite, unsigned(count), [&](uint8_t* s, unsigned i) {
    sector::put_le32(s + kAddrAt, uint32_t(addresses[i]));
    sector::put_le16(s + kLenAt, uint32_t(values[i]));
  }));
}

int f_gba_sram_read(int address, unsigned char* destination, int length) {
  return stepped_read(kOpSramRead, address, destination, length);
}
int f_gba_flash64k_read(int address, unsigned char* destination, int length) {
  return stepped_read(kOpFlash64kRead, address, destination, length);
}
int f_gba_flash128k_read(int address, unsigned char* destination, int length) {
  return stepped_read(kOpFlash128kRead, address, destination, length);
}

int f_gba_eep512b_read(int address, unsigned char* destination, int length) {
  return whole_read(kOpEep512bRead, address, destination, length);
}
int f_gba_eep8k_read(int address, unsigned char* destination, int length) {
  return whole_read(kOpEep8kRead, address, destination, length);
}

int f_gba_sram_write(int address, unsigned char* source, int length) {
  return chunked_write(kOpSramWrite, kMask16, address, source, length);
}
int f_gba_flash64k_write(int address, unsigned char* source, int length) {
  return chunked_write(kOpFlash64kWrite, kMask16, address, source, length);
}
int f_gba_flash128k_write(int address, unsigned char* source, int length) {
  // 128 KB need 17 address bits: kMask16 would turn 0x10000 into 0 and send the upper half to the
  // lower one.
  return chunked_write(kOpFlash128kWrite, kMask24, address, source, length);
}

// Covers the whole 512-byte EEPROM from offset 0, so the address argument is ignored and source
// bytes past the first 512 are not sent. The result is that of the second half only.
int f_gba_eep512b_write(int, unsigned char* source, int length) {
  if (length < int(kEepBlock)) return 0;
  send_eep_half(kOpEep512bWrite, 0, source);
  return int(send_eep_half(kOpEep512bWrite, kEepHalf, source + kEepHalf));
}

// Address 0x200 gives sectors for 0x200 and 0x300. source must hold 512 bytes, and only the second
// sector's result is returned.
int f_gba_eep8k_write_512b(int address, unsigned char* source) {
  send_eep_half(kOpEep8kWrite, uint32_t(address) & kMask16, source);
  return int(send_eep_half(kOpEep8kWrite, uint32_t(address + int(kEepHalf)) & kMask16, source + kEepHalf));
}

int f_gba_eep8k_write(int address, unsigned char* source, int length) {
  if (length < int(kEepBlock)) return 0;
  // A length of 1300 sends two full blocks and then the remaining 276 bytes, padded with 236 bytes
  // of 0xFF.
  for (int offset = 0; offset < length; offset += int(kEepBlock)) {
    unsigned rest = unsigned(length - offset);
    if (rest >= kEepBlock) {
      f_gba_eep8k_write_512b(address + offset, source + offset);
      continue;
    }
    // The last block is partial: what lies beyond the caller's data goes out as erased bytes.
    unsigned char block[kEepBlock];
    // The fill has to precede the copy, which then overwrites the first rest bytes.
    memset(block, 0xFF, sizeof block);
    memcpy(block, source + offset, rest);
    f_gba_eep8k_write_512b(address + offset, block);
  }
  return length;
}

int f_gba_sram_erase() { return int(cart_cmd::send_plain(sector::kGroupGba, kOpSramErase)); }

int f_gba_cpu_flash_intel28f(int, unsigned char*, int) { return 0; }

int f_gba_flash_cfg(int enable) {
  // Zero leaves the current flash writer in place.
  if (enable) p_gba_cpu_flash = f_gba_cpu_flash_intel28f;
  return 0;
}

int f_gba_save_cfg(int kind) {
  struct Pair {
    read_fn read;
    block_write_fn write;
  };
  // kind is the index, so the rows must keep the order of GbaSaveCfg.
  static const Pair kPairs[] = {
      {f_gba_sram_read, f_gba_sram_write},
      {f_gba_flash64k_read, f_gba_flash64k_write},
      {f_gba_flash128k_read, f_gba_flash128k_write},
      {f_gba_eep512b_read, f_gba_eep512b_write},
      {f_gba_eep8k_read, f_gba_eep8k_write},
  };
  // An unknown kind keeps the current pair; the result is 0 either way.
  if (kind < 0 || kind >= int(sizeof kPairs / sizeof kPairs[0])) return 0;
  p_gba_save_read = kPairs[kind].read;
  p_gba_save_write = kPairs[kind].write;
  return 0;
}
