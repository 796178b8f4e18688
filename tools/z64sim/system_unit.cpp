/*
 * Dispatches system commands by looking up the operation code in a table of member functions; an
 * unknown code is only traced. Handlers reply by writing into the answer and reach the trace
 * through trace_, which execute sets.
 */
#include "system_unit.h"

#include <algorithm>

namespace z64sim {

const SystemUnit::Operation SystemUnit::kOperations[] = {
    {sys::kOpSerial, &SystemUnit::serial_number},
    {sys::kOpGetBoot, &SystemUnit::boot_device},
    {sys::kOpSetBoot, &SystemUnit::set_boot_device},
    {sys::kOpGetExtVersion, &SystemUnit::external_version},
    {sys::kOpSetExtVersion, &SystemUnit::set_external_version},
    {sys::kOpInit, &SystemUnit::init},
    {sys::kOpEraseFw, &SystemUnit::erase},
    {sys::kOpReadFwCrc, &SystemUnit::bank_crc},
    {sys::kOpWriteFwPlain, &SystemUnit::write_plain},
    {sys::kOpWriteFwCrypt, &SystemUnit::write_crypt},
    {sys::kOpReset, &SystemUnit::reset},
};

void SystemUnit::execute(const Sector& sector, Answer& answer, Trace& trace) {
  for (const Operation& entry : kOperations) {
    if (entry.op == sector.op) {
      // Must precede the call: Handler has no trace parameter, and handlers such as init
      // dereference this pointer.
      trace_ = &trace;
      (this->*entry.handler)(sector, answer);
      return;
    }
  }
  trace.line("reject: unknown system operation 0x%02X", sector.op);
}

// Has a side effect beyond the answer: the firmware model is told that the serial was queried.
void SystemUnit::serial_number(const Sector&, Answer& answer) {
  std::copy(serial_.begin(), serial_.end(), answer.data);
  firmware_.serial_queried();
}

void SystemUnit::boot_device(const Sector&, Answer& answer) {
  const BootDevice& boot = firmware_.bootloader_chosen() ? kBootLoader : kBootNormal;
  std::copy(boot.begin(), boot.end(), answer.data);
}

}  // namespace z64sim
