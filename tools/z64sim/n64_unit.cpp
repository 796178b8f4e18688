/*
 * Runs the N64 commands against a 32-bit bus address space that holds the ROM image, its chip
 * repeats, the save memory and open bus. execute sets the read position or passes a write on,
 * clipped to the save range; read_dump then walks from that position, taking one stretch at a time
 * from read_region until the request is filled. Reads and writes at the save address go to the
 * FlashRAM chip when there is one, so its mode decides what a read returns.
 */
#include "n64_unit.h"

#include <algorithm>
#include <cstring>

namespace z64sim {

N64Unit::N64Unit(const std::vector<uint8_t>& rom, SaveMemory& save, bool inserted, bool mirror, FlashRam* flash)
    : rom_(rom), save_(save), inserted_(inserted), mirror_(mirror), flash_(flash) {}

void N64Unit::execute(const Sector& sector, Answer&, Trace& trace) {
  switch (sector.op) {
    case n64_protocol::kInit:
      position_ = n64_protocol::kRomStart;
      break;
    case n64_protocol::kSetAddress:
      position_ = sector.address;
      break;
    case n64_protocol::kWrite:
      write(sector, trace);
      break;
    default:
      trace.line("reject: unknown N64 operation 0x%02X", sector.op);
  }
}

void N64Unit::write(const Sector& sector, Trace& trace) {
  // The data run from byte 9 up to the CRC trailer; a length that does not fit is refused whole.
  if (sector.length > n64_protocol::kDataRoom) {
    trace.line("reject: write length %u exceeds the %u data bytes of a sector", sector.length, n64_protocol::kDataRoom);
    return;
  }
  // 64-bit sums, so a write near the top of the address space does not wrap round to low
  // addresses.
  uint64_t begin = sector.address, end = begin + sector.length;
  uint64_t save_end = uint64_t(n64_protocol::kSaveStart) + save_.size();
  uint64_t from = std::max<uint64_t>(begin, n64_protocol::kSaveStart), to = std::min(end, save_end);
  if (!inserted_ || from >= to) {
    trace.line("reject: write of %u bytes at 0x%08X outside SRAM ignored", sector.length, sector.address);
    return;
  }
  if (from != begin || to != end)
    trace.line("reject: bytes of the write at 0x%08X outside SRAM ignored", sector.address);
  // A write of 16 bytes that starts 8 before the save skips its first 8 data bytes and lands at
  // offset 0.
  const uint8_t* data = sector.bytes + n64_protocol::kDataAt + (from - begin);
  const auto offset = uint32_t(from - n64_protocol::kSaveStart);
  if (flash_) return flash_->write(offset, data, size_t(to - from), trace);
  if (!save_.write(offset, data, size_t(to - from)))
    trace.line("error: save file write failed");
}

namespace {
uint64_t next_power_of_two(uint64_t v) {
  uint64_t p = 1;
  while (p < v) p <<= 1;
  return p;
}
}  // namespace

// size must not be 0, or the loop would not end. For 12 MiB and offset 13 MiB the window is 16
// MiB; 13 lies past the data, so base becomes 8, offset 5 and size 4, and the next pass wraps 5 to
// 1: the result is 9 MiB with a run of 3 MiB.
size_t chip_offset(uint64_t offset, size_t size, size_t& run) {
  size_t base = 0;
  for (;;) {
    const uint64_t window = next_power_of_two(size);
    offset %= window;
    if (offset < size) {
      run = size_t(size - offset);
      return base + size_t(offset);
    }
    // Past the data in the window's upper half: that half holds the smaller chips that follow.
    const size_t half = size_t(window / 2);
    base += half;
    offset -= half;
    size -= half;
  }
}

size_t N64Unit::read_region(uint32_t address, uint8_t* out, size_t length) {
  uint64_t a = address;
  if (inserted_ && a >= n64_protocol::kRomStart && a < n64_protocol::kRomStart + rom_.size()) {
    size_t n = std::min<uint64_t>(length, n64_protocol::kRomStart + rom_.size() - a);
    memcpy(out, rom_.data() + (a - n64_protocol::kRomStart), n);
    return n;
  }
  if (inserted_ && mirror_ && !rom_.empty() && a >= n64_protocol::kRomStart && a < kN64RomDomainEnd) {
    size_t run = 0;
    size_t at = chip_offset(a - n64_protocol::kRomStart, rom_.size(), run);
    size_t n = std::min<uint64_t>({length, run, kN64RomDomainEnd - a});
    memcpy(out, rom_.data() + at, n);
    return n;
  }
  if (inserted_ && a >= n64_protocol::kSaveStart && a < n64_protocol::kSaveStart + save_.size()) {
    size_t n = std::min<uint64_t>(length, n64_protocol::kSaveStart + save_.size() - a);
    // The chip counts its busy time by calls, so this stretch goes to it as one read.
    if (flash_)
      flash_->read(uint32_t(a - n64_protocol::kSaveStart), out, n);
    else
      memcpy(out, save_.data() + (a - n64_protocol::kSaveStart), n);
    return n;
  }
  // Open bus up to the next region (or the end of the address space).
  uint64_t next = uint64_t(1) << 32;
  for (uint64_t base : {uint64_t(n64_protocol::kSaveStart), uint64_t(n64_protocol::kRomStart)})
    if (inserted_ && base > a) next = std::min(next, base);
  size_t n = std::min<uint64_t>(length, next - a);
  for (size_t i = 0; i < n; ++i) out[i] = n64_open_bus(uint32_t(a + i));
  return n;
}

void N64Unit::read_dump(uint64_t, uint8_t* out, size_t length) {
  // The position wraps at the end of the 32-bit address space, like the bus address.
  for (size_t done = 0; done < length;) {
    // read_region delivers at least one byte for a nonzero length, which is what ends this loop.
    size_t n = read_region(position_, out + done, length - done);
    done += n;
    position_ += uint32_t(n);
  }
}

}  // namespace z64sim
