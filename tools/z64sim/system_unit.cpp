#include "system_unit.h"

#include <algorithm>

namespace z64sim {

const SystemUnit::Operation SystemUnit::kOperations[] = {
    {kSysSerialNumber, &SystemUnit::serial_number},
    {kSysGetBootDevice, &SystemUnit::boot_device},
};

void SystemUnit::execute(const Sector& sector, Answer& answer, Trace& trace) {
  for (const Operation& entry : kOperations) {
    if (entry.op == sector.op) {
      (this->*entry.handler)(sector, answer);
      return;
    }
  }
  trace.line("reject: unknown system operation 0x%02X", sector.op);
}

void SystemUnit::serial_number(const Sector&, Answer& answer) {
  std::copy(serial_.begin(), serial_.end(), answer.data);
}

void SystemUnit::boot_device(const Sector&, Answer& answer) {
  std::copy(boot_device_.begin(), boot_device_.end(), answer.data);
}

}  // namespace z64sim
