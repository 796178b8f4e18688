#include "n64_bus.h"

#include <algorithm>

#include "byte_order.h"
#include "command_batch.h"
#include "n64_protocol.h"
#include "slots.h"
#include "usb.h"

namespace {
using namespace n64_protocol;

// A block-write sector carries bytes 9..508: the CRC trailer owns 510 and 511, so a full
// 512-byte chunk would lose its tail to it.
constexpr batch::BlockLayout kBlockWrite{kGroup, kWrite, kAddressAt, 4, 0xFFFFFFFF, kLengthAt, 2, kDataAt, 500};

// Where the caller's next read continues on the bus, and whether the device's read position is
// there too. The device moves whole 512-byte blocks, at least 1024 bytes per read, so a read of
// any other length leaves it beyond the caller's next byte: the next read re-addresses it first.
// One user at a time holds the device (DeviceClaim), so plain state serves.
struct ReadPosition {
  uint32_t next = uint32_t(kN64RomStart);
  bool in_step = true;
};
ReadPosition g_read_position;

constexpr unsigned kDeviceBlock = 512;
constexpr unsigned kDeviceMinRead = 1024;

bool moves_exactly(unsigned length) { return length >= kDeviceMinRead && length % kDeviceBlock == 0; }
}  // namespace

int f_n64_init() {
  p_n64_set_address = f_n64_setaddr;
  p_cpu_read = f_n64_read;
  p_cpu_write = f_n64_write;
  p_cpu_buffer_write = f_n64_buffer_write;
  unsigned sent = batch::send_one(kGroup, kInit);
  // Init puts the read position at the first ROM byte.
  g_read_position = {uint32_t(kN64RomStart), sent != 0};
  return int(sent);
}

int f_n64_setaddr(int address) {
  uint8_t args[4];
  bytes::put_le32(args, uint32_t(address));
  unsigned sent = batch::send_one(kGroup, kSetAddress, args, sizeof args);
  g_read_position = {uint32_t(address), sent != 0};
  return int(sent);
}

int f_n64_read(int address, unsigned char* destination, int length) {
  // The device starts save memory only for a read at its very first byte. Otherwise the data
  // continue from the previous read, wherever the script says it reads.
  if (address == kN64SaveStart) {
    f_n64_setaddr(kN64SaveStart);
  } else if (!g_read_position.in_step && f_n64_setaddr(int(g_read_position.next)) == 0) {
    return 0;
  }
  unsigned asked = unsigned(std::max(length, 0));
  unsigned got = usb_read_rom(0, destination, asked);
  g_read_position.next += asked;
  g_read_position.in_step = got == asked && moves_exactly(asked);
  return int(got);
}

int f_n64_write(int* addresses, int* values, int count) {
  return int(batch::send_sectors(kGroup, kWrite, unsigned(std::max(count, 0)), [&](uint8_t* s, unsigned i) {
    bytes::put_le32(s + kAddressAt, uint32_t(addresses[i]));
    bytes::put_le16(s + kLengthAt, kWordBytes);
    bytes::put_le16(s + kDataAt, uint32_t(values[i]));
  }));
}

int f_n64_buffer_write(int address, unsigned char* source, int length) {
  return int(batch::send_blocks(kBlockWrite, address, source, length));
}

// Flash cartridges are not written in N64 mode: placeholders that nothing calls.
int f_n64_flash_cfg(int) { return 0; }
int f_n64_flash(int, unsigned char*, int) { return 0; }
