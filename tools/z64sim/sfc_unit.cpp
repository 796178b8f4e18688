// Super Famicom group 0x0F: init, byte writes and the selection of the address space's half.
#include "cart_units.h"

namespace z64sim {

namespace {
enum SfcOp : uint8_t { kSfcInit = 0x01, kWriteByte = 0x03, kSelectHalf = 0x04 };
constexpr unsigned kSfcAddrAt = 3;
constexpr unsigned kSfcByteAt = 7;
constexpr unsigned kSfcHalfAt = 3;
constexpr uint64_t kHalfSize = 0x800000;
}  // namespace

void SfcUnit::execute(const Sector& s, Answer&, Trace& trace) {
  const uint8_t* b = s.bytes;
  switch (s.op) {
    case kSfcInit: trace.line("sfc init"); break;
    case kWriteByte:
      // The address is three bytes, lowest first: 0x56, 0x34, 0x12 trace as 0x123456.
      trace.line("sfc write byte address=0x%06X value=0x%02X", b[kSfcAddrAt] | b[kSfcAddrAt + 1] << 8 | b[kSfcAddrAt + 2] << 16,
                 b[kSfcByteAt]);
      break;
    case kSelectHalf:
      // A rejected half leaves half_ as it was, so later reads keep their place.
      if (b[kSfcHalfAt] > 1) return trace.line("reject: sfc half %u", b[kSfcHalfAt]);
      half_ = b[kSfcHalfAt];
      trace.line("sfc select half %u", half_);
      break;
    default: trace.line("reject: unknown Super Famicom operation 0x%02X", s.op);
  }
}

// The selected half shifts the offset and the image repeats past its end. With half 1 and a
// 0x400000-byte image, offset 0x10 becomes 0x800010 and reads byte 0x10. An empty image must leave
// first, since the modulo would divide by zero.
void SfcUnit::read_dump(uint64_t offset, uint8_t* out, size_t length) {
  if (rom_.empty()) return serve_image(rom_, 0, out, length);
  for (size_t i = 0; i < length; ++i) out[i] = rom_[(half_ * kHalfSize + offset + i) % rom_.size()];
}

}  // namespace z64sim
