// The 1 Mbit FlashRAM of a cartridge: a chip at the save address, driven by 32-bit commands
// written to its command register as two 16-bit words. A pure model over the save memory.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "cartridge.h"
#include "trace.h"

namespace z64sim {

// Offsets from the save base address (0x08000000).
constexpr uint32_t kFlashCommandHigh = 0x10000;  // the command's upper 16 bits; latched
constexpr uint32_t kFlashCommandLow = 0x10002;   // the lower 16 bits; the command is taken here
constexpr size_t kFlashPageSize = 128;
constexpr size_t kFlashSectorSize = 16 * 1024;
constexpr size_t kFlashPages = SaveMemory::kFlashSize / kFlashPageSize;

// Commands: the upper byte; where a page is named, it is in the lower 16 bits.
constexpr uint8_t kFlashChipErase = 0x3C;    // erase the whole chip at the next kFlashEraseStart
constexpr uint8_t kFlashSectorErase = 0x4B;  // erase the sector holding the page at the next kFlashEraseStart
constexpr uint8_t kFlashEraseStart = 0x78;
constexpr uint8_t kFlashProgram = 0xA5;      // program the page buffer into the page
constexpr uint8_t kFlashLoadBuffer = 0xB4;   // bus writes fill the 128-byte page buffer
constexpr uint8_t kFlashStatusMode = 0xD2;
constexpr uint8_t kFlashIdMode = 0xE1;
constexpr uint8_t kFlashReadArray = 0xF0;

// The status byte, read as the low byte of each 32-bit word in status mode (and while busy).
constexpr uint8_t kFlashBusy = 0x01;
constexpr uint8_t kFlashFailed = 0x02;      // the last erase or program did not complete
constexpr uint8_t kFlashProgrammed = 0x04;  // the last program completed
constexpr uint8_t kFlashErased = 0x08;      // the last erase completed

// The two chips of the cartridge table's notes, as their silicon IDs read (8 bytes, big-endian).
constexpr uint64_t kFlashId29L1100 = 0x1111800100C2001Eull;
constexpr uint64_t kFlashIdMN63F81 = 0x11118001003200F1ull;

// An erase or a program keeps the chip busy for this many bus reads.
constexpr unsigned kFlashEraseBusyReads = 4;
constexpr unsigned kFlashProgramBusyReads = 2;

// Faults the chip can be told to make, each once, counted from 1 (0: never).
struct FlashFaults {
  unsigned fail_erase = 0;     // that erase stops halfway through its range and reports failure
  unsigned fail_program = 0;   // that program writes half its page and reports failure
  unsigned lose_program = 0;   // that program reports success and changes nothing
};

// Where a bus read in read-array mode starts in the array: at the offset it is given, or (as
// emulators document for some older chips) at twice that offset, from there on linearly and
// wrapping at the array's end (the chip decodes only its own address bits).
enum class FlashAddressing { kLinear, kHalved };

class FlashRam {
 public:
  enum class Mode { kReadArray, kStatus, kId, kLoadBuffer };

  // array is the save memory, kFlashSize bytes.
  FlashRam(SaveMemory& array, uint64_t silicon_id, FlashFaults faults = {},
           FlashAddressing addressing = FlashAddressing::kLinear);

  // A bus write of n bytes at offset from the save base: a 16-bit word at the command register
  // is half a command (its value as the host sends it, low byte first); in load mode anything
  // else fills the page buffer. Everything else is ignored, with a trace line.
  void write(uint32_t offset, const uint8_t* data, size_t n, Trace& trace);
  // One bus read of n bytes at offset: the array in read-array mode (where the addressing says),
  // else the mode's pattern; while busy the status. Each read counts down the busy time.
  void read(uint32_t offset, uint8_t* out, size_t n);

  Mode mode() const { return mode_; }
  // While busy only the busy bit: the outcome shows once the work is done.
  uint8_t status() const { return busy_reads_ ? kFlashBusy : status_; }

 private:
  void command(uint32_t command, Trace& trace);
  void erase(size_t from, size_t length, Trace& trace);
  void program(size_t page, Trace& trace);
  void finish(uint8_t done, unsigned busy_reads);

  SaveMemory& array_;
  uint64_t id_;
  FlashFaults faults_;
  FlashAddressing addressing_;
  Mode mode_ = Mode::kReadArray;
  uint8_t status_ = 0;
  unsigned busy_reads_ = 0;
  uint16_t command_high_ = 0;
  bool high_latched_ = false;
  // Set by the erase commands, used by kFlashEraseStart: the range to erase, or none.
  size_t erase_from_ = 0, erase_length_ = 0;
  std::array<uint8_t, kFlashPageSize> page_buffer_{};
  unsigned erases_ = 0, programs_ = 0;
};

}  // namespace z64sim
