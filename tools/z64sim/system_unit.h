// The device system group (0xF0): commands addressed to the dumper itself rather than a cartridge.
#pragma once
#include <array>

#include "unit.h"

namespace z64sim {

constexpr uint8_t kSysSerialNumber = 0x04;
constexpr uint8_t kSysGetBootDevice = 0x06;

using Serial = std::array<uint8_t, 8>;
using BootDevice = std::array<uint8_t, 4>;

// What the boot device query answers while the normal firmware is chosen.
constexpr BootDevice kBootNormal = {'0', 0, 0, 0};

class SystemUnit : public Unit {
 public:
  explicit SystemUnit(const Serial& serial) : serial_(serial) {}
  void execute(const Sector& sector, Answer& answer, Trace& trace) override;

 private:
  using Handler = void (SystemUnit::*)(const Sector&, Answer&);
  struct Operation {
    uint8_t op;
    Handler handler;
  };
  // One entry per operation; firmware banks, boot choice and restart join this table.
  static const Operation kOperations[];

  void serial_number(const Sector&, Answer& answer);
  void boot_device(const Sector&, Answer& answer);

  Serial serial_;
  BootDevice boot_device_ = kBootNormal;
};

}  // namespace z64sim
