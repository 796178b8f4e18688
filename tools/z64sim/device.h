// The simulated dumper: the three files of its volume and the state behind them, without FUSE.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "cartridge.h"
#include "flashram.h"
#include "system_unit.h"
#include "trace.h"
#include "unit.h"

namespace z64sim {

enum class VolumeFile { kCmd, kDriver, kDump };

struct VolumeEntry {
  const char* name;
  VolumeFile file;
  bool writable;
};
// The files of the volume, in listing order.
extern const VolumeEntry kVolumeEntries[3];
const VolumeEntry* find_entry(const char* name);

// V-DRIVER.DMP layout.
constexpr size_t kAnswerSize = 0x2000;
constexpr size_t kVersionLabelAt = 0x2000;
constexpr size_t kVersionLabelSize = 20;
constexpr size_t kIdentityAt = 0x8000;
constexpr size_t kIdentitySize = 1024;
constexpr size_t kFirmwareTextSize = 16;
constexpr size_t kDriverFileSize = kIdentityAt + kIdentitySize;
// DUMP.ROM shows the size of the largest N64 cartridge; its offset means nothing in N64 mode.
constexpr uint64_t kDumpFileSize = 64u << 20;
// The host never reads less than this; shorter reads are traced as protocol violations.
constexpr size_t kMinRead = 1024;
// --flaky: reads this long or longer may come back with a bit flipped, one of this many bytes on average.
constexpr size_t kFlakyRead = 64 << 10;
constexpr uint64_t kFlakySpan = 1 << 20;

struct DeviceConfig {
  bool inserted = true;
  bool mirror = false;            // past its end the N64 ROM repeats instead of leaving the bus open
  std::vector<uint8_t> rom;       // cartridge order
  std::vector<uint8_t> save;      // initial SRAM when there is no save file (erased when empty)
  std::string save_path;          // save backing file; created erased when missing
  bool flashram = false;          // the save is a 128 KiB FlashRAM chip instead of 32 KiB SRAM
  uint64_t flash_id = kFlashId29L1100;
  FlashFaults flash_faults;
  FlashAddressing flash_addressing = FlashAddressing::kLinear;
  std::string label = "Z64SIM 3.03";
  std::string version_label = "KRM_PCB02_FW303";
  Serial serial = {0x5A, 0x36, 0x34, 0x53, 0x49, 0x4D, 0x00, 0x01};
  uint64_t fail_after = 0;  // DUMP.ROM bytes served before the volume fails; 0: never
  uint64_t fail_once_after = 0;  // the one DUMP.ROM read that would pass this many bytes fails; 0: none
  bool lose_save_writes = false;  // N64 write commands are taken but change nothing
  bool flaky = false;  // a bad contact: now and then a long DUMP.ROM read has one bit flipped
  uint64_t flaky_save = 0;  // the Nth DUMP.ROM read from the save's first byte has a bit flipped; 0: none
  bool short_writes = false;      // a CMD.CMD write of several sectors is taken only up to its first
  std::string trace_path;
  FirmwareConfig firmware;  // the flash holds the firmware named by version_label
  std::string system = "n64";  // the system of the inserted cartridge ("n64", "gb", "gba", "sfc", "fc")
};

class Device {
 public:
  Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Loads the save file and opens the trace; false with a message on failure.
  bool start(const DeviceConfig& config, std::string& error);

  // A write into a volume file: the byte count taken or -errno. Command batches start at
  // offset 0; continues says the write goes on from the previous one through the same open
  // file, as the kernel cuts a batch larger than its largest request, and is then taken at
  // the end of the batch so far.
  long write(VolumeFile file, uint64_t offset, const uint8_t* data, size_t length, bool continues = false);
  // A read of a volume file: the byte count delivered (0 at the end) or -errno.
  long read(VolumeFile file, uint64_t offset, uint8_t* out, size_t length);
  uint64_t size(VolumeFile file);
  // 0, or -EIO once the volume has failed (as when the cable is pulled).
  int check();
  // Reports one rejected request of the file system layer.
  void reject(const char* what);

 private:
  long execute_batch(uint64_t offset, const uint8_t* data, size_t length);
  void execute_sector(const Sector& sector);
  long read_dump(uint64_t offset, uint8_t* out, size_t length);
  // 0, -EIO once the volume has failed, or -ENOENT while the device restarts (its files are gone).
  int unavailable();

  // mu_ guards everything below; it is the only lock, taken by every public call.
  std::mutex mu_;
  Trace trace_;
  std::vector<uint8_t> rom_;
  SaveMemory save_;
  std::unique_ptr<FlashRam> flash_;  // with a FlashRAM cartridge; works on save_
  std::vector<uint8_t> driver_;     // V-DRIVER.DMP; its first kAnswerSize bytes are the answer area
  std::vector<uint8_t> last_batch_; // what CMD.CMD reads back
  std::unique_ptr<Firmware> firmware_;  // the system unit works on it; restarts take the volume away
  std::map<uint8_t, std::unique_ptr<Unit>> units_;
  CartridgeUnit* active_ = nullptr;  // the system that serves DUMP.ROM
  uint64_t fail_after_ = 0;
  uint64_t fail_once_after_ = 0;
  uint64_t dump_served_ = 0;
  bool flaky_ = false;
  std::mt19937_64 contact_;  // where the flaky contact flips a bit
  uint64_t flaky_save_ = 0;
  uint64_t save_reads_ = 0;  // DUMP.ROM reads that started at the save's first byte
  bool lose_save_writes_ = false;
  bool short_writes_ = false;
  bool failed_ = false;
  bool pinned_ = false;  // a cartridge of another system serves DUMP.ROM whichever system is initialised
};

}  // namespace z64sim
