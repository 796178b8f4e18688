// Game Boy group 0x02: init, save RAM write, byte write (the flash chip's command cycles) and the
// two flash writes, whose first 8 data bytes arrive enciphered.
#include <algorithm>
#include <cstring>

#include "byte_order.h"
#include "cart_units.h"
#include "gb_protocol.h"

namespace z64sim {

namespace {
using namespace gb_protocol;

// The command cycles of a whole-chip erase, by value.
constexpr std::array<uint8_t, 6> kChipErase = {0xAA, 0x55, 0x80, 0xAA, 0x55, 0x10};
}  // namespace

void GbUnit::execute(const Sector& s, Answer&, Trace& trace) {
  const uint8_t* b = s.bytes;
  switch (s.op) {
    case kInit:
      trace.line("gb init");
      break;
    case kByteWrite:
      byte_write(bytes::get_le16(b + kAddrAt), b[kValueAt], trace);
      break;
    case kRamWrite:
      block_write(s, false, trace);
      break;
    case kFlash29f:
    case kFlash29lv:
      block_write(s, true, trace);
      break;
    default:
      trace.line("reject: unknown Game Boy operation 0x%02X", s.op);
  }
}

void GbUnit::byte_write(uint32_t address, uint8_t value, Trace& trace) {
  trace.line("gb byte write address=0x%04X value=0x%02X", address, value);
  std::rotate(cycles_.begin(), cycles_.begin() + 1, cycles_.end());
  cycles_.back() = value;
  if (cycles_ != kChipErase) return;
  std::fill(rom_.begin(), rom_.end(), 0xFF);
  cycles_.fill(0);
  trace.line("gb flash chip erased");
}

void GbUnit::block_write(const Sector& s, bool flash, Trace& trace) {
  uint32_t address = bytes::get_le16(s.bytes + kAddrAt);
  uint32_t length = bytes::get_le16(s.bytes + kLenAt);
  const char* what = flash ? (s.op == kFlash29f ? "gb flash 29f" : "gb flash 29lv") : "gb ram write";
  trace.line("%s address=0x%04X length=%u", what, address, length);
  if (length > kChunk) {
    trace.line("reject: %s length %u exceeds %u", what, length, kChunk);
    return;
  }
  uint8_t data[kChunk + 8];
  memcpy(data, s.bytes + kDataAt, length + 8);  // the 8-byte head block may reach past a short chunk
  if (flash) key_.decipher(data);
  if (!flash) {
    for (uint32_t i = 0; i < length; ++i) ram_[(address - kRamStart + i) % ram_.size()] = data[i];
    return;
  }
  // Programming only clears bits, as on a real flash chip.
  for (uint32_t i = 0; i < length && address + i < rom_.size(); ++i) rom_[address + i] &= data[i];
}

}  // namespace z64sim
