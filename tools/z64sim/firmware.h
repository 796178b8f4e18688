// The dumper's own firmware: its flash banks, the boot choice, the two modes (normal firmware
// and bootloader) and restarts, during which the volume is away.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "blowfish.h"
#include "trace.h"

namespace z64sim {

// The internal version label the bootloader shows at 0x2000.
constexpr char kBootloaderLabel[] = "BOOT_KR2M310_SIM";

struct FirmwareConfig {
  bool bootloader = false;      // start in the bootloader
  uint32_t restart_ms = 1500;   // how long the volume is away after a restart
  int fail_bank = -1;           // writes into this bank do not take (a worn-out bank)
  bool serial_unreadable = false;  // the read after a serial number query fails
};

// Not thread-safe by itself: the device calls it under its lock.
class Firmware {
 public:
  using Clock = std::chrono::steady_clock;
  using Serial = std::array<uint8_t, 8>;
  using Label = std::array<uint8_t, 20>;

  // The flash holds the plain firmware with the given label, every bank good.
  Firmware(const FirmwareConfig& config, const std::string& label, const Serial& serial);
  Firmware(const Firmware&) = delete;
  Firmware& operator=(const Firmware&) = delete;

  // Operation 0x07: "BOOT" or 00 01 choose the bootloader, 0xFF or 00 00 the normal firmware.
  void choose_boot(const uint8_t* args, Trace& trace);
  bool bootloader_chosen() const { return boot_choice_; }
  // Operations 0xE0, 0xE2, 0xE3/0xE4; false (traced) when refused.
  bool erase(uint32_t address, Trace& trace);
  bool crc(uint32_t address, uint16_t& out, Trace& trace);
  bool write(uint32_t address, const uint8_t* data, size_t count, bool enciphered, Trace& trace);
  // Operation 0xFF: the device goes away and comes back after the restart time.
  void restart(Trace& trace);
  // True while restarting; the first call after the restart time brings the device up, in the
  // bootloader when it was chosen or some bank is not good, else in the flashed firmware.
  bool away(Trace& trace);
  bool in_bootloader() const { return bootloader_; }
  const Label& label() const { return label_; }

  // Operation 0x04 was carried out; with serial_unreadable the next answer read fails.
  void serial_queried() { read_fault_ = config_.serial_unreadable; }
  // Whether this answer read fails; a fault is taken once.
  bool take_read_fault() { return std::exchange(read_fault_, false); }

 private:
  // The bank an address starts, or -1 when it is not a bank's first byte.
  int bank_at(uint32_t address) const;
  void come_up(Trace& trace);

  FirmwareConfig config_;
  Serial serial_;
  BLOWFISH_CTX factory_;  // the device's own key schedule for enciphered writes
  std::vector<uint8_t> flash_;
  bool boot_choice_ = false;  // true: the bootloader at the next start
  bool bootloader_ = false;   // the mode running now
  bool restarting_ = false;
  bool read_fault_ = false;
  Clock::time_point back_at_{};
  Label label_{};
};

}  // namespace z64sim
