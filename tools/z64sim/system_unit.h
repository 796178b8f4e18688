// The device system group (0xF0): commands addressed to the dumper itself rather than a cartridge.
#pragma once
#include <array>

#include "firmware.h"
#include "sys_protocol.h"
#include "unit.h"

namespace z64sim {

using Serial = std::array<uint8_t, 8>;
using BootDevice = std::array<uint8_t, 4>;

// What the boot device query answers while the normal firmware is chosen.
constexpr BootDevice kBootNormal = {'0', 0, 0, 0};
// ... and while the bootloader is chosen.
constexpr BootDevice kBootLoader = {'B', 'O', 'O', 'T'};

class SystemUnit : public Unit {
 public:
  SystemUnit(const Serial& serial, Firmware& firmware) : serial_(serial), firmware_(firmware) {}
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
  // Boot choice, versions, flash and restart (system_firmware.cpp).
  void set_boot_device(const Sector& sector, Answer& answer);
  void external_version(const Sector&, Answer& answer);
  void set_external_version(const Sector& sector, Answer&);
  void init(const Sector&, Answer&);
  void erase(const Sector& sector, Answer&);
  void bank_crc(const Sector& sector, Answer& answer);
  void write_plain(const Sector& sector, Answer&);
  void write_crypt(const Sector& sector, Answer&);
  void reset(const Sector&, Answer&);

  Serial serial_;
  Firmware& firmware_;
  std::array<uint8_t, 16> external_version_{};
  Trace* trace_ = nullptr;  // the trace of the sector being carried out
};

}  // namespace z64sim
