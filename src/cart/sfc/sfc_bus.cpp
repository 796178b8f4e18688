/*
 * Turns Super Famicom bus reads and writes into device commands. f_sfc_init fills the shared
 * slots, then sends the init command. Writes go out as one sector per byte, each with its own
 * 24-bit address. Reads come through DUMP.ROM, which shows one 8 MiB half at a time, so f_sfc_read
 * selects the half first and remembers it in sfc_hi_state to spare repeated selects.
 */
#include "sfc_bus.h"

#include "byte_order.h"
#include "command_batch.h"
#include "sfc_protocol.h"
#include "slots.h"
#include "usb.h"

unsigned char sfc_hi_state = kSfcHalfNone;

namespace {
using namespace sfc_protocol;

// 0x7FFFFF, the 23 address bits that count within a half.
constexpr int kHalfMask = int(kHalfSize) - 1;

template <class Address, class Value>
int write_bytes(unsigned count, Address address_of, Value value_of) {
  return int(batch::send_sectors(kGroup, kWriteByte, count, [&](uint8_t* s, unsigned i) {
    bytes::put_le(s + kAddrAt, kAddrWidth, uint32_t(address_of(i)));
    s[kByteAt] = value_of(i);
  }));
}
}  // namespace

int f_sfc_init() {
  p_sfc_read = f_sfc_read;
  p_sfc_write = f_sfc_write_1;
  p_sfc_sram_write = f_sfc_write_0;
  return int(batch::send_one(kGroup, kInit));
}

int f_sfc_set_hi(int half) {
  return int(batch::send_sectors(kGroup, kSelectHalf, 1,
                                    [&](uint8_t* s, unsigned) { s[kHalfAt] = uint8_t(half); }));
}

int f_sfc_read(int address, unsigned char* destination, int length) {
  // Bit 23 picks the half: 0xC00000 lies in half 1, at offset 0x400000 once masked.
  unsigned char wanted = (uint32_t(address) & kHalfSize) ? 1 : 0;
  // The state changes before the command goes out: a failed select is not noticed.
  if (sfc_hi_state != wanted) {
    sfc_hi_state = wanted;
    f_sfc_set_hi(wanted);
  }
  if (length < 0) return 0;
  return int(usb_read_rom(unsigned(address & kHalfMask), destination, unsigned(length)));
}

int f_sfc_write_0(int address, unsigned char* data, int length) {
  if (length <= 0) return 0;
  return write_bytes(unsigned(length), [&](unsigned i) { return address + int(i); }, [&](unsigned i) { return data[i]; });
}

int f_sfc_write_1(int* addresses, unsigned char* data, int count) {
  if (count <= 0) return 0;
  return write_bytes(unsigned(count), [&](unsigned i) { return addresses[i]; }, [&](unsigned i) { return data[i]; });
}
