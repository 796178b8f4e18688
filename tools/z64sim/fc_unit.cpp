// Famicom group 0x0E: byte writes to the CPU and PPU buses, program and character flash writes
// with their enciphered head, and the flash configuration.
#include <cstring>

#include "byte_order.h"
#include "cart_units.h"
#include "fc_protocol.h"

namespace z64sim {

using namespace fc_protocol;

namespace {
class FcUnit : public CartridgeUnit {
 public:
  FcUnit(const std::vector<uint8_t>& rom, const Serial& serial) : rom_(rom), key_(serial) {}
  void execute(const Sector& sector, Answer& answer, Trace& trace) override;
  // The file offset is the address; the host tells CPU and PPU space apart by the offsets it uses.
  void read_dump(uint64_t offset, uint8_t* out, size_t length) override { serve_image(rom_, offset, out, length); }

 private:
  const std::vector<uint8_t>& rom_;
  PayloadKey key_;
};
}  // namespace

void FcUnit::execute(const Sector& s, Answer&, Trace& trace) {
  const uint8_t* b = s.bytes;
  uint32_t address = bytes::get_le32(b + kAddrAt);
  uint32_t length = bytes::get_le32(b + kLenAt);
  switch (s.op) {
    case kInit: trace.line("fc init"); break;
    case kCpuWrite:
    case kCpuWriteFlash:
    case kPpuWrite:
      trace.line("fc %s address=0x%04X value=0x%02X",
                 s.op == kPpuWrite ? "ppu write" : s.op == kCpuWrite ? "cpu write" : "cpu flash write", address,
                 b[kDataAt]);
      break;
    case kPrgFlash:
    case kChrFlash: {
      const char* what = s.op == kPrgFlash ? "prg flash" : "chr flash";
      if (length > kChunk) return trace.line("reject: fc %s length %u", what, length);
      uint8_t head[8];
      memcpy(head, b + kDataAt, sizeof head);
      key_.decipher(head);
      trace.line("fc %s address=0x%04X length=%u head=%02X%02X%02X%02X%02X%02X%02X%02X", what, address, length, head[0],
                 head[1], head[2], head[3], head[4], head[5], head[6], head[7]);
      break;
    }
    case kFlashCfg:
      trace.line("fc flash cfg %04X %04X %04X %04X", bytes::get_le32(b + kDataAt), bytes::get_le32(b + kDataAt + 4),
                 bytes::get_le32(b + kDataAt + 8), bytes::get_le32(b + kDataAt + 12));
      break;
    default: trace.line("reject: unknown Famicom operation 0x%02X", s.op);
  }
}

std::unique_ptr<CartridgeUnit> make_fc_unit(std::vector<uint8_t>& rom, const Serial& serial) {
  return std::make_unique<FcUnit>(rom, serial);
}

}  // namespace z64sim
