// Famicom group 0x0E: byte writes to the CPU and PPU buses, program and character flash writes
// with their enciphered head, and the flash configuration.
#include <cstring>

#include "cart_units.h"

namespace z64sim {

namespace {
// Values of the sector's operation byte that execute tells apart; a value not listed here is
// traced as a reject.
enum FcOp : uint8_t {
  kFcInit = 0x01,
  kCpuWrite = 0x05,
  kCpuWriteFlash = 0x06,
  kPpuWrite = 0x08,
  kPrgFlash = 0x09,
  kChrFlash = 0x0A,
  kFlashCfg = 0x0B,
};
constexpr unsigned kFcAddrAt = 4;
constexpr unsigned kFcLenAt = 8;
constexpr unsigned kFcDataAt = 12;
constexpr uint32_t kFcMaxChunk = 480;
}  // namespace

// Only the trace shows the effect of these commands: no bus or flash contents are kept here.
// Address and length are decoded before the operation is known, so a case without such fields must
// ignore them.
void FcUnit::execute(const Sector& s, Answer&, Trace& trace) {
  const uint8_t* b = s.bytes;
  uint32_t address = sector::get_le32(b + kFcAddrAt);
  uint32_t length = sector::get_le32(b + kFcLenAt);
  switch (s.op) {
    case kFcInit: trace.line("fc init"); break;
    case kCpuWrite:
    case kCpuWriteFlash:
    case kPpuWrite:
      trace.line("fc %s address=0x%04X value=0x%02X",
                 s.op == kPpuWrite ? "ppu write" : s.op == kCpuWrite ? "cpu write" : "cpu flash write", address,
                 b[kFcDataAt]);
      break;
    case kPrgFlash:
    case kChrFlash: {
      const char* what = s.op == kPrgFlash ? "prg flash" : "chr flash";
      // A refused write returns before its head is copied or deciphered.
      if (length > kFcMaxChunk) return trace.line("reject: fc %s length %u", what, length);
      uint8_t head[8];
      // Deciphering works in place, so it gets a copy and the const sector stays as it arrived.
      // All 8 bytes are taken even when length is smaller.
      memcpy(head, b + kFcDataAt, sizeof head);
      key_.decipher(head);
      trace.line("fc %s address=0x%04X length=%u head=%02X%02X%02X%02X%02X%02X%02X%02X", what, address, length, head[0],
                 head[1], head[2], head[3], head[4], head[5], head[6], head[7]);
      break;
    }
    case kFlashCfg:
      // Four little-endian 32-bit words; %04X is a minimum width, so 0x12345 still prints in full.
      trace.line("fc flash cfg %04X %04X %04X %04X", sector::get_le32(b + kFcDataAt), sector::get_le32(b + kFcDataAt + 4),
                 sector::get_le32(b + kFcDataAt + 8), sector::get_le32(b + kFcDataAt + 12));
      break;
    default: trace.line("reject: unknown Famicom operation 0x%02X", s.op);
  }
}

}  // namespace z64sim
