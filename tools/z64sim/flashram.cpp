#include "flashram.h"

#include <algorithm>
#include <vector>

#include "byte_order.h"

namespace z64sim {

namespace {
constexpr unsigned kWordBytes = 2;
constexpr unsigned kStatusWord = 4;  // the status byte is the low byte of each 32-bit word
constexpr unsigned kIdBytes = 8;

const char* command_name(uint8_t op) {
  switch (op) {
    case kFlashChipErase: return "chip erase";
    case kFlashSectorErase: return "sector erase";
    case kFlashEraseStart: return "erase start";
    case kFlashProgram: return "program page";
    case kFlashLoadBuffer: return "load page buffer";
    case kFlashStatusMode: return "status mode";
    case kFlashIdMode: return "silicon ID mode";
    case kFlashReadArray: return "read array mode";
    default: return nullptr;
  }
}

// Mode commands are taken while busy (a host polls the status then); the others are not.
bool taken_while_busy(uint8_t op) { return op == kFlashStatusMode || op == kFlashIdMode || op == kFlashReadArray; }
}  // namespace

FlashRam::FlashRam(SaveMemory& array, uint64_t silicon_id, FlashFaults faults, FlashAddressing addressing)
    : array_(array), id_(silicon_id), faults_(faults), addressing_(addressing) {}

void FlashRam::write(uint32_t offset, const uint8_t* data, size_t n, Trace& trace) {
  if (n == kWordBytes && (offset == kFlashCommandHigh || offset == kFlashCommandLow)) {
    const auto value = uint16_t(bytes::get_le16(data));
    if (offset == kFlashCommandHigh) {
      command_high_ = value;
      high_latched_ = true;
    } else if (!high_latched_) {
      trace.line("reject: flash command low half 0x%04X without its high half", value);
    } else {
      high_latched_ = false;
      command(uint32_t(command_high_) << 16 | value, trace);
    }
    return;
  }
  if (mode_ != Mode::kLoadBuffer) {
    trace.line("reject: flash write of %zu bytes at 0x%05X outside page buffer mode ignored", n, offset);
    return;
  }
  for (size_t i = 0; i < n; ++i) page_buffer_[(offset + i) % kFlashPageSize] = data[i];
  trace.line("flash page buffer: %zu bytes at 0x%02zX", n, size_t(offset % kFlashPageSize));
}

void FlashRam::command(uint32_t command, Trace& trace) {
  const auto op = uint8_t(command >> 24);
  const size_t page = command & 0xFFFF;
  const char* name = command_name(op);
  if (!name) {
    trace.line("reject: unknown flash command 0x%08X", command);
    return;
  }
  if (busy_reads_ && !taken_while_busy(op)) {
    trace.line("reject: flash busy, command 0x%08X (%s) ignored", command, name);
    return;
  }
  if ((op == kFlashSectorErase || op == kFlashProgram) && page >= kFlashPages) {
    trace.line("reject: flash command 0x%08X names page 0x%zX beyond the last", command, page);
    return;
  }
  trace.line("flash command 0x%08X: %s", command, name);
  switch (op) {
    case kFlashChipErase:
      erase_from_ = 0;
      erase_length_ = array_.size();
      break;
    case kFlashSectorErase:
      erase_from_ = page * kFlashPageSize / kFlashSectorSize * kFlashSectorSize;
      erase_length_ = kFlashSectorSize;
      break;
    case kFlashEraseStart:
      if (erase_length_ == 0) {
        trace.line("reject: flash erase start without an erase command");
        return;
      }
      erase(erase_from_, erase_length_, trace);
      erase_length_ = 0;
      break;
    case kFlashLoadBuffer:
      mode_ = Mode::kLoadBuffer;
      page_buffer_.fill(0xFF);  // bytes the host does not load clear no bits
      break;
    case kFlashProgram:
      if (mode_ != Mode::kLoadBuffer) {
        trace.line("reject: flash program without a page buffer loaded");
        return;
      }
      program(page, trace);
      break;
    case kFlashStatusMode: mode_ = Mode::kStatus; break;
    case kFlashIdMode: mode_ = Mode::kId; break;
    case kFlashReadArray: mode_ = Mode::kReadArray; break;
  }
}

void FlashRam::erase(size_t from, size_t length, Trace& trace) {
  const bool fails = ++erases_ == faults_.fail_erase;
  if (fails) {
    length /= 2;
    trace.line("fail: flash erase at 0x%05zX stops halfway", from);
  }
  const std::vector<uint8_t> erased(length, 0xFF);
  if (!array_.write(from, erased.data(), length)) trace.line("error: save file write failed");
  finish(fails ? kFlashFailed : kFlashErased, kFlashEraseBusyReads);
}

void FlashRam::program(size_t page, Trace& trace) {
  ++programs_;
  const size_t at = page * kFlashPageSize;
  if (programs_ == faults_.lose_program) {
    trace.line("fail: flash program of page 0x%03zX reports success and changes nothing", page);
    return finish(kFlashProgrammed, kFlashProgramBusyReads);
  }
  const bool fails = programs_ == faults_.fail_program;
  const size_t length = fails ? kFlashPageSize / 2 : kFlashPageSize;
  if (fails) trace.line("fail: flash program of page 0x%03zX stops halfway", page);
  // Programming only clears bits: a page not erased first keeps the AND of old and new.
  std::array<uint8_t, kFlashPageSize> cells{};
  for (size_t i = 0; i < length; ++i) cells[i] = array_.data()[at + i] & page_buffer_[i];
  if (!array_.write(at, cells.data(), length)) trace.line("error: save file write failed");
  finish(fails ? kFlashFailed : kFlashProgrammed, kFlashProgramBusyReads);
}

void FlashRam::finish(uint8_t done, unsigned busy_reads) {
  status_ = done;
  busy_reads_ = busy_reads;
  mode_ = Mode::kStatus;
}

void FlashRam::read(uint32_t offset, uint8_t* out, size_t n) {
  const uint8_t now = status();
  if (busy_reads_) --busy_reads_;
  if (mode_ == Mode::kReadArray && !(now & kFlashBusy) && addressing_ == FlashAddressing::kHalved) {
    for (size_t i = 0; i < n; ++i) out[i] = array_.data()[(2 * size_t(offset) + i) % array_.size()];
    return;
  }
  if (mode_ == Mode::kReadArray && !(now & kFlashBusy)) {
    std::copy_n(array_.data() + offset, std::min(n, array_.size() - std::min<size_t>(offset, array_.size())), out);
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t a = offset + i;
    if (mode_ == Mode::kId && !(now & kFlashBusy))
      out[i] = uint8_t(id_ >> (8 * (kIdBytes - 1 - a % kIdBytes)));
    else
      out[i] = a % kStatusWord == kStatusWord - 1 ? now : 0;
  }
}

}  // namespace z64sim
