// The system group's operations on the dumper's own firmware: boot choice, versions, flash
// banks and restart. The firmware model keeps the state; these unpack the sectors.
#include <algorithm>

#include "byte_order.h"
#include "sector.h"
#include "system_unit.h"

namespace z64sim {

namespace {
constexpr size_t kFirmwareDataRoom = sector::kArgsEnd - sys::kFwDataAt;

// Shared by both write operations, which differ only in the enciphered flag.
void write_firmware(Firmware& firmware, const Sector& sector, bool enciphered, Trace& trace) {
  // The count comes from the sector itself, so it is checked before the firmware is handed a
  // pointer and that length; a count equal to the room still passes.
  if (sector.length > kFirmwareDataRoom) {
    trace.line("reject: firmware write count %u does not fit a sector", sector.length);
    return;
  }
  firmware.write(sector.address, sector.bytes + sys::kFwDataAt, sector.length, enciphered, trace);
}
}  // namespace

void SystemUnit::set_boot_device(const Sector& sector, Answer&) { firmware_.choose_boot(sector.bytes + sector::kArgs, *trace_); }

void SystemUnit::external_version(const Sector&, Answer& answer) {
  std::copy(external_version_.begin(), external_version_.end(), answer.data);
}

// Takes 16 bytes whatever the sector's length field says. They are kept in this unit, not in the
// firmware model, and external_version answers zeros until the first set.
void SystemUnit::set_external_version(const Sector& sector, Answer&) {
  std::copy_n(sector.bytes + sector::kArgs, external_version_.size(), external_version_.begin());
}

void SystemUnit::init(const Sector&, Answer&) { trace_->line("sys init"); }

void SystemUnit::erase(const Sector& sector, Answer&) { firmware_.erase(sector.address, *trace_); }

void SystemUnit::bank_crc(const Sector& sector, Answer& answer) {
  uint16_t crc = 0;
  // Without a CRC from the firmware the answer stays as it was cleared before the command. A CRC
  // of 0x1234 goes out as 34 12.
  if (firmware_.crc(sector.address, crc, *trace_)) bytes::put_le16(answer.data, crc);
}

void SystemUnit::write_plain(const Sector& sector, Answer&) { write_firmware(firmware_, sector, false, *trace_); }
void SystemUnit::write_crypt(const Sector& sector, Answer&) { write_firmware(firmware_, sector, true, *trace_); }

void SystemUnit::reset(const Sector&, Answer&) { firmware_.restart(*trace_); }

}  // namespace z64sim
