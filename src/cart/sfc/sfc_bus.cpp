/*
 * Drives the Super Famicom bus through command sectors and USB reads. f_sfc_init puts the
 * operations into the shared slots, then sends the group's init command. Reads see one 8 MiB half
 * at a time, so f_sfc_read selects the half when sfc_hi_state differs; writes carry their full
 * 24-bit address and leave that state alone.
 */
#include "sfc_bus.h"

#include "cart_cmd.h"
#include "slots.h"
#include "usb.h"

unsigned char sfc_hi_state = kSfcHalfNone;

namespace {
constexpr uint8_t kOpWriteByte = 0x03;
constexpr uint8_t kOpSelectHalf = 0x04;

// Write byte: 24-bit address in bytes 3 to 5, the byte in 7. Select half: the half in byte 3.
constexpr unsigned kAddrAt = 3;
constexpr unsigned kByteAt = 7;
constexpr unsigned kHalfAt = 3;

constexpr int kUpperHalf = 0x800000;
constexpr int kHalfMask = 0x7FFFFF;

// Sends one sector per byte, asking the two callables for the address and value of each index.
template <class Address, class Value>
int write_bytes(unsigned count, Address address_of, Value value_of) {
  return int(cart_cmd::send_sectors(sector::kGroupSfc, kOpWriteByte, count, [&](uint8_t* s, unsigned i) {
    cart_cmd::put_le(s + kAddrAt, 3, uint32_t(address_of(i)));
    s[kByteAt] = value_of(i);
  }));
}
}  // namespace

int f_sfc_init() {
  p_sfc_read = f_sfc_read;
  p_sfc_write = f_sfc_write_1;
  p_sfc_sram_write = f_sfc_write_0;
  return int(cart_cmd::send_plain(sector::kGroupSfc, sector::kOpInit));
}

// Does not update sfc_hi_state; a direct caller must, or f_sfc_read may skip a select it needs.
int f_sfc_set_hi(int half) {
  return int(cart_cmd::send_sectors(sector::kGroupSfc, kOpSelectHalf, 1,
                                    [&](uint8_t* s, unsigned) { s[kHalfAt] = uint8_t(half); }));
}

int f_sfc_read(int address, unsigned char* destination, int length) {
  // Address 0xC08000, for example, selects half 1 and is read at offset 0x408000.
  unsigned char wanted = (address & kUpperHalf) ? 1 : 0;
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
