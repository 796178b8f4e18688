#include "n64_bus.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "sector.h"
#include "slots.h"
#include "usb.h"

namespace {
constexpr uint8_t kOpSetAddress = 0x02;
constexpr uint8_t kOpWrite = 0x04;
constexpr unsigned kAddress = sector::kArgs;  // bytes 3..6, cartridge address
constexpr unsigned kLength = 7;               // bytes 7..8, count of data bytes
constexpr unsigned kData = 9;                 // data from byte 9 on
constexpr unsigned kWordBytes = 2;
// A block-write sector carries bytes 9..508: the CRC trailer owns 510 and 511, so a full
// 512-byte chunk would lose its tail to it.
constexpr unsigned kBlockBytes = 500;

using Batch = std::vector<unsigned char>;

unsigned char* command(Batch& batch, unsigned index, uint8_t op) {
  unsigned char* s = batch.data() + index * sector::kSize;
  s[sector::kGroup] = sector::kGroupN64;
  s[sector::kOp] = op;
  return s;
}

void write_header(unsigned char* s, uint32_t address, unsigned length) {
  sector::put_le32(s + kAddress, address);
  sector::put_le16(s + kLength, length);
}

unsigned send(Batch& batch) { return send_cmd(batch.data(), unsigned(batch.size())); }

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
  Batch batch(sector::kSize);
  command(batch, 0, sector::kOpInit);
  unsigned sent = send(batch);
  // Init puts the read position at the first ROM byte.
  g_read_position = {uint32_t(kN64RomStart), sent != 0};
  return int(sent);
}

int f_n64_setaddr(int address) {
  Batch batch(sector::kSize);
  sector::put_le32(command(batch, 0, kOpSetAddress) + kAddress, uint32_t(address));
  unsigned sent = send(batch);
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
  count = std::max(count, 0);
  Batch batch(size_t(count) * sector::kSize);
  for (int i = 0; i < count; ++i) {
    unsigned char* s = command(batch, unsigned(i), kOpWrite);
    write_header(s, uint32_t(addresses[i]), kWordBytes);
    sector::put_le16(s + kData, uint32_t(values[i]));
  }
  return int(send(batch));
}

int f_n64_buffer_write(int address, unsigned char* source, int length) {
  unsigned total = unsigned(std::max(length, 0));
  unsigned sectors = (total + kBlockBytes - 1) / kBlockBytes;
  Batch batch(size_t(sectors) * sector::kSize);
  for (unsigned k = 0; k < sectors; ++k) {
    unsigned done = k * kBlockBytes;
    unsigned piece = std::min(kBlockBytes, total - done);
    unsigned char* s = command(batch, k, kOpWrite);
    write_header(s, uint32_t(address) + done, piece);
    memcpy(s + kData, source + done, piece);
  }
  return int(send(batch));
}

// Flash cartridges are not written in N64 mode: placeholders that nothing calls.
int f_n64_flash_cfg(int) { return 0; }
int f_n64_flash(int, unsigned char*, int) { return 0; }
