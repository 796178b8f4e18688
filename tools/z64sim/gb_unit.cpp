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

class GbUnit : public CartridgeUnit {
 public:
  GbUnit(std::vector<uint8_t>& rom, const Serial& serial) : rom_(rom), key_(serial) {}
  void execute(const Sector& sector, Answer& answer, Trace& trace) override;
  // The file offset is the bus address.
  void read_dump(uint64_t offset, uint8_t* out, size_t length) override { serve_image(rom_, offset, out, length); }

 private:
  void byte_write(uint32_t address, uint8_t value, Trace& trace);
  void block_write(const Sector& sector, bool flash, Trace& trace);

  std::vector<uint8_t>& rom_;  // a flash chip: writes program it, the erase sequence clears it
  std::vector<uint8_t> ram_ = std::vector<uint8_t>(0x8000, 0xFF);
  std::array<uint8_t, 6> cycles_{};  // the last byte writes, oldest first
  PayloadKey key_;
};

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

std::unique_ptr<CartridgeUnit> make_gb_unit(std::vector<uint8_t>& rom, const Serial& serial) {
  return std::make_unique<GbUnit>(rom, serial);
}

}  // namespace z64sim
