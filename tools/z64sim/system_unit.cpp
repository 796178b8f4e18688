/*
 * Carries out system commands by looking up the operation code in a table of member handlers.
 * Handlers write replies into the answer area and pass firmware state changes to the shared
 * Firmware object. An unlisted code is only traced.
 */
#include "system_unit.h"

#include <algorithm>

namespace z64sim {

const SystemUnit::Operation SystemUnit::kOperations[] = {
    {kSysSerialNumber, &SystemUnit::serial_number},
    {kSysGetBootDevice, &SystemUnit::boot_device},
    {kSysSetBootDevice, &SystemUnit::set_boot_device},
    {kSysGetExternalVersion, &SystemUnit::external_version},
    {kSysSetExternalVersion, &SystemUnit::set_external_version},
    {kSysInit, &SystemUnit::init},
    {kSysEraseFirmware, &SystemUnit::erase},
    {kSysFirmwareCrc, &SystemUnit::bank_crc},
    {kSysWriteFirmwarePlain, &SystemUnit::write_plain},
    {kSysWriteFirmwareCrypt, &SystemUnit::write_crypt},
    {kSysReset, &SystemUnit::reset},
};

void SystemUnit::execute(const Sector& sector, Answer& answer, Trace& trace) {
  for (const Operation& entry : kOperations) {
    if (entry.op == sector.op) {
      // Handlers get no trace argument, so this must be set before the call; several dereference
      // it.
      trace_ = &trace;
      (this->*entry.handler)(sector, answer);
      return;
    }
  }
  trace.line("reject: unknown system operation 0x%02X", sector.op);
}

void SystemUnit::serial_number(const Sector&, Answer& answer) {
  std::copy(serial_.begin(), serial_.end(), answer.data);
  // The firmware is told of each query after the serial number has been copied into the answer.
  firmware_.serial_queried();
}

void SystemUnit::boot_device(const Sector&, Answer& answer) {
  const BootDevice& boot = firmware_.bootloader_chosen() ? kBootLoader : kBootNormal;
  std::copy(boot.begin(), boot.end(), answer.data);
}

}  // namespace z64sim
