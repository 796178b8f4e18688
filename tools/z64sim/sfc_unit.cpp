// Super Famicom group 0x0F: init, byte writes and the selection of the address space's half.
#include "byte_order.h"
#include "cart_units.h"
#include "sfc_protocol.h"

namespace z64sim {

using namespace sfc_protocol;

namespace {
class SfcUnit : public CartridgeUnit {
 public:
  SfcUnit(const std::vector<uint8_t>& rom, const Serial&) : rom_(rom) {}
  void execute(const Sector& sector, Answer& answer, Trace& trace) override;
  // The file offset is the address within the selected half; the image mirrors to fill the bus.
  void read_dump(uint64_t offset, uint8_t* out, size_t length) override {
    if (rom_.empty()) return serve_image(rom_, 0, out, length);
    for (size_t i = 0; i < length; ++i) out[i] = rom_[(half_ * kHalfSize + offset + i) % rom_.size()];
  }

 private:
  const std::vector<uint8_t>& rom_;
  uint8_t half_ = 0;
};
}  // namespace

void SfcUnit::execute(const Sector& s, Answer&, Trace& trace) {
  const uint8_t* b = s.bytes;
  switch (s.op) {
    case kInit: trace.line("sfc init"); break;
    case kWriteByte:
      trace.line("sfc write byte address=0x%06X value=0x%02X", bytes::get_le(b + kAddrAt, kAddrWidth),
                 b[kByteAt]);
      break;
    case kSelectHalf:
      if (b[kHalfAt] > 1) return trace.line("reject: sfc half %u", b[kHalfAt]);
      half_ = b[kHalfAt];
      trace.line("sfc select half %u", half_);
      break;
    default: trace.line("reject: unknown Super Famicom operation 0x%02X", s.op);
  }
}

std::unique_ptr<CartridgeUnit> make_sfc_unit(std::vector<uint8_t>& rom, const Serial& serial) {
  return std::make_unique<SfcUnit>(rom, serial);
}

}  // namespace z64sim
