// The natives: argument checks, one bus operation through its slot, and the job buffer's bookkeeping.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "script.h"
#include "slots.h"

namespace {
using block_fn = int (*)(int address, unsigned char* data, int length);

constexpr SQInteger kAddressArg = 3;
constexpr SQInteger kLengthArg = 4;
constexpr SQInteger kMaxPairs = 10;
constexpr SQInteger kNoCap = INT64_MAX;

// One row per block transfer: how the address and length reach the bus, how far the buffer
// position moves and which size is the progress maximum.
struct BlockTransfer {
  block_fn const* slot;
  uint32_t address_and, address_or;
  SQInteger length_cap;  // lengths above the cap (a signed comparison) are cut to it
  uint32_t length_and;
  bool read;
  bool ram_progress;     // progress out of ram_size, else out of data_size
};

constexpr uint32_t kAll = 0xFFFFFFFF;
constexpr uint32_t kLow16 = 0xFFFF;
constexpr uint32_t kLow24 = 0xFFFFFF;
constexpr SQInteger kCap12M = 0xC00000;
constexpr SQInteger kCap1M = 0x100000;

const BlockTransfer kN64Read{&p_cpu_read, kAll, 0, kCap12M, kAll, true, false};
const BlockTransfer kN64Write{&p_cpu_buffer_write, kAll, 0, kNoCap, kAll, false, true};
const BlockTransfer kGbRead{&p_gb_cpu_read, kLow16, 0, kNoCap, kLow16, true, false};
const BlockTransfer kGbRomWrite{&p_gb_cpu_flash, kLow16, 0, kNoCap, kLow16, false, false};
const BlockTransfer kGbRamWrite{&p_gb_ram_write, 0x5FFF, 0xA000, kNoCap, kLow16, false, true};
const BlockTransfer kGbaRead{&p_gba_cpu_read, kAll, 0, kCap1M, kAll, true, false};
const BlockTransfer kGbaRamRead{&p_gba_save_read, kAll, 0, kNoCap, kAll, true, true};
const BlockTransfer kGbaRamWrite{&p_gba_save_write, kAll, 0, kNoCap, kAll, false, true};
const BlockTransfer kSfcRead{&p_sfc_read, kAll, 0, kCap12M, kAll, true, false};
const BlockTransfer kSfcRamWrite{&p_sfc_sram_write, kLow24, 0, kNoCap, kLow16, false, true};

// One bus call of a block transfer: refused when the job was cancelled, and an error unless it
// moved every byte.
SQRESULT bus_transfer(HSQUIRRELVM v, ScriptJob* job, const BlockTransfer& t, int bus_address, unsigned char* data,
                      int bus_length) {
  if (!*t.slot) return sq_throwerror(v, "bus operation not available");
  // A cancelled job stops at its next piece.
  if (!job->hold_cancel && job->cancel_requested()) {
    job->stopped = true;
    return sq_throwerror(v, "cancelled");
  }
  int moved = (*t.slot)(bus_address, data, bus_length);
  // A read must deliver every byte asked, or the buffer would hold a gap (or the next read land
  // in the wrong place); a write slot answers 0 unless the device took all its commands.
  bool complete = t.read ? moved == bus_length : (bus_length == 0 || moved > 0);
  if (complete) return SQ_OK;
  job->report(t.read ? "Device read: %1 of %2 bytes delivered." : "Device write: %1 of %2 bytes taken.",
              {std::to_string(t.read ? std::max(moved, 0) : 0), std::to_string(bus_length)});
  return sq_throwerror(v, t.read ? "device read error" : "device write error");
}

SQInteger block_transfer(HSQUIRRELVM v, const BlockTransfer& t) {
  if (sq_gettop(v) <= kAddressArg) return sq_throwerror(v, "argument number error");
  SQInteger address = 0, length = 0;
  if (!qr_long_get(v, kAddressArg, &address) || !qr_long_get(v, kLengthArg, &length))
    return sq_throwerror(v, "argument type error");
  length = std::min(length, t.length_cap);
  SQUserPointer handle = nullptr;
  if (SQ_FAILED(qr_userpointer_get(v, &handle))) return SQ_ERROR;
  auto* job = static_cast<ScriptJob*>(handle);

  int bus_address = int((uint32_t(address) & t.address_and) | t.address_or);
  int bus_length = int(uint32_t(length) & t.length_and);
  // Nothing outside the job buffer is ever read or written.
  if (bus_length < 0 || !job->buffer || job->position < 0 || int64_t(job->position) + bus_length > job->data_size)
    return sq_throwerror(v, "transfer outside the job buffer");
  if (SQ_FAILED(bus_transfer(v, job, t, bus_address, job->buffer + job->position, bus_length))) return SQ_ERROR;
  job->position += bus_length;
  job->progress(job->position, t.ram_progress ? job->ram_size : job->data_size);
  return 0;
}

// (handle, address, length, offset): reads again bytes the job already read, into memory of its
// own, and compares them with the buffer's from offset on.
SQInteger read_compare(HSQUIRRELVM v, const BlockTransfer& t) {
  SQInteger address = 0, length = 0, offset = 0;
  if (SQ_FAILED(qr_argument_get(v, 3, &address, &length, &offset))) return SQ_ERROR;
  SQUserPointer handle = nullptr;
  if (SQ_FAILED(qr_userpointer_get(v, &handle))) return SQ_ERROR;
  auto* job = static_cast<ScriptJob*>(handle);
  if (length < 0 || length > t.length_cap || offset < 0 || !job->buffer || offset > job->position - length)
    return sq_throwerror(v, "compare outside the bytes read");
  std::vector<unsigned char> again(size_t(length), 0);
  if (SQ_FAILED(bus_transfer(v, job, t, int(uint32_t(address) & t.address_and), again.data(), int(length))))
    return SQ_ERROR;
  const auto differs = std::mismatch(again.begin(), again.end(), job->buffer + offset).first;
  sq_pushinteger(v, differs == again.end() ? -1 : offset + SQInteger(differs - again.begin()));
  return 1;
}

// The device never reads less than this; a peek takes its first bytes.
constexpr int kPeekRead = 1024;
constexpr SQInteger kPeekMax = 8;  // bytes in one script integer

SQInteger peek(HSQUIRRELVM v) {
  SQInteger address = 0, count = 0;
  if (SQ_FAILED(qr_argument_get(v, 2, &address, &count))) return SQ_ERROR;
  if (count < 1 || count > kPeekMax) return sq_throwerror(v, "peek count must be 1 to 8");
  SQUserPointer handle = nullptr;
  if (SQ_FAILED(qr_userpointer_get(v, &handle))) return SQ_ERROR;
  if (!p_cpu_read) return sq_throwerror(v, "bus operation not available");
  unsigned char block[kPeekRead];
  const int got = p_cpu_read(int(address), block, kPeekRead);
  if (got != kPeekRead) {
    static_cast<ScriptJob*>(handle)->report("Device read: %1 of %2 bytes delivered.",
                                            {std::to_string(std::max(got, 0)), std::to_string(kPeekRead)});
    return sq_throwerror(v, "device read error");
  }
  uint64_t value = 0;
  for (SQInteger i = 0; i < count; ++i) value = value << 8 | block[i];
  sq_pushinteger(v, SQInteger(value));
  return 1;
}

template <typename Value>
SQInteger pair_write(HSQUIRRELVM v, int (*const* slot)(int*, Value*, int)) {
  SQInteger top = sq_gettop(v);
  if (top <= kAddressArg) return sq_throwerror(v, "argument number error");
  int count = int(std::min(kMaxPairs, (top - 2) / 2));
  int addresses[kMaxPairs];
  Value values[kMaxPairs];
  for (int i = 0; i < count; ++i) {
    SQInteger address = 0, value = 0;
    if (!qr_long_get(v, kAddressArg + 2 * i, &address) || !qr_long_get(v, kAddressArg + 2 * i + 1, &value))
      return sq_throwerror(v, "argument type error");
    addresses[i] = int(address);
    values[i] = Value(value);
  }
  if (!*slot) return sq_throwerror(v, "bus operation not available");
  return (*slot)(addresses, values, count) == 0 ? SQ_ERROR : 0;
}
}  // namespace

SQInteger real_n64_cpu_read(HSQUIRRELVM v) { return block_transfer(v, kN64Read); }
SQInteger real_n64_cpu_buffer_write(HSQUIRRELVM v) { return block_transfer(v, kN64Write); }
SQInteger real_n64_cpu_write(HSQUIRRELVM v) { return pair_write(v, &p_cpu_write); }
SQInteger real_n64_cpu_peek(HSQUIRRELVM v) { return peek(v); }
SQInteger real_n64_cpu_compare(HSQUIRRELVM v) { return read_compare(v, kN64Read); }
SQInteger real_gb_cpu_read(HSQUIRRELVM v) { return block_transfer(v, kGbRead); }
SQInteger real_gb_cpu_write(HSQUIRRELVM v) { return pair_write(v, &p_gb_cpu_write); }
SQInteger real_gb_rom_write(HSQUIRRELVM v) { return block_transfer(v, kGbRomWrite); }
SQInteger real_gb_ram_write(HSQUIRRELVM v) { return block_transfer(v, kGbRamWrite); }
SQInteger real_gba_cpu_read(HSQUIRRELVM v) { return block_transfer(v, kGbaRead); }
SQInteger real_gba_ram_read(HSQUIRRELVM v) { return block_transfer(v, kGbaRamRead); }
SQInteger real_gba_ram_write(HSQUIRRELVM v) { return block_transfer(v, kGbaRamWrite); }
SQInteger real_sfc_cpu_read(HSQUIRRELVM v) { return block_transfer(v, kSfcRead); }
SQInteger real_sfc_cpu_write(HSQUIRRELVM v) { return pair_write(v, &p_sfc_write); }
SQInteger real_sfc_ram_write(HSQUIRRELVM v) { return block_transfer(v, kSfcRamWrite); }
