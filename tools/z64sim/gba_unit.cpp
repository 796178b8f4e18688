// Game Boy Advance group 0x03: set address for ROM reads, the save memory commands answered
// through the answer area, save writes, SRAM erase and bus writes.
#include <algorithm>
#include <cstring>

#include "byte_order.h"
#include "cart_units.h"
#include "gba_protocol.h"

namespace z64sim {

using namespace gba_protocol;

namespace {
// Acts out the Game Boy Advance commands on two byte vectors, the caller's ROM image and a save
// memory of its own. execute reads the address and length fields once and then acts by operation.
// The save operations share one buffer, so bytes written as SRAM also show in a flash or EEPROM
// read. A set address moves the position that read_dump serves from and advances, so it has to
// come before the ROM reads it is meant for.
class GbaUnit : public CartridgeUnit {
 public:
  GbaUnit(const std::vector<uint8_t>& rom, const Serial&) : rom_(rom) {}
  void execute(const Sector& sector, Answer& answer, Trace& trace) override;
  // Reads continue from the set address; the offset is not used.
  void read_dump(uint64_t offset, uint8_t* out, size_t length) override;

 private:
  const std::vector<uint8_t>& rom_;
  uint32_t position_ = 0;
  std::vector<uint8_t> save_ = std::vector<uint8_t>(0x20000, 0xFF);  // the largest save memory, 128 KB
};
}  // namespace

void GbaUnit::execute(const Sector& s, Answer& answer, Trace& trace) {
  uint32_t address = bytes::get_le32(s.bytes + kAddrAt);
  uint32_t length = bytes::get_le16(s.bytes + kLenAt);
  auto read_save = [&](const char* what) {
    trace.line("gba %s address=0x%06X length=%u", what, address, length);
    if (length > std::min<size_t>(kReadStep, answer.size)) return trace.line("reject: gba read length %u", length);
    serve_image(save_, address, answer.data, length);
  };
  // The index wraps at 128 KB: two bytes written at 0x1FFFF land at 0x1FFFF and 0. A run longer
  // than kWriteChunk is refused whole, before any byte changes.
  auto write_save = [&](const char* what, uint32_t at, uint32_t n) {
    trace.line("gba %s address=0x%06X length=%u", what, at, n);
    if (n > kWriteChunk) return trace.line("reject: gba write length %u", n);
    for (uint32_t i = 0; i < n; ++i) save_[(at + i) % save_.size()] = s.bytes[kDataAt + i];
  };
  switch (s.op) {
    case kInit: trace.line("gba init"); break;
    case kSetAddress:
      // Only the low 24 bits count, so 0x08001000 and 0x001000 set the same position.
      position_ = address & 0xFFFFFF;
      trace.line("gba set address 0x%06X", position_);
      break;
    case kSramErase:
      std::fill(save_.begin(), save_.end(), 0xFF);
      trace.line("gba sram erase");
      break;
    case kSramRead: read_save("sram read"); break;
    case kFlash64kRead: read_save("flash 64k read"); break;
    case kFlash128kRead: read_save("flash 128k read"); break;
    case kEep512bRead: read_save("eeprom 512b read"); break;
    case kEep8kRead: read_save("eeprom 8k read"); break;
    case kSramWrite: write_save("sram write", address, length); break;
    case kFlash64kWrite: write_save("flash 64k write", address, length); break;
    case kFlash128kWrite: write_save("flash 128k write", address, length); break;
    // EEPROM writes store kEepHalf bytes whatever the length field says.
    case kEep512bWrite: write_save("eeprom 512b write", address, kEepHalf); break;
    case kEep8kWrite: write_save("eeprom 8k write", address, kEepHalf); break;
    // Here the length field carries the value to write; it is traced and nothing is stored.
    case kBusWrite: trace.line("gba bus write address=0x%08X value=0x%04X", address, length); break;
    default: trace.line("reject: unknown Game Boy Advance operation 0x%02X", s.op);
  }
}

void GbaUnit::read_dump(uint64_t, uint8_t* out, size_t length) {
  serve_image(rom_, position_, out, length);
  position_ += uint32_t(length);
}

std::unique_ptr<CartridgeUnit> make_gba_unit(std::vector<uint8_t>& rom, const Serial& serial) {
  return std::make_unique<GbaUnit>(rom, serial);
}

}  // namespace z64sim
