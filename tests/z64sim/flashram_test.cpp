// The FlashRAM chip model on its own, and behind the N64 system of the device model.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "crc16.h"
#include "device.h"
#include "flashram.h"
#include "n64_unit.h"
#include "options.h"
#include "sector_codec.h"

namespace z64sim {
namespace {

using Bytes = std::vector<uint8_t>;
// 0x400 pages of 128 bytes, 0x20000 bytes in all.
constexpr size_t kSize = SaveMemory::kFlashSize;

// A temporary path, removed at the end of the test (the file itself is not created).
struct TempPath {
  std::string path;
  TempPath() {
    char name[] = "/tmp/z64sim-flash-XXXXXX";
    // mkstemp creates the file to reserve a unique name. It is closed and removed at once, so the
    // code under test starts with no file at this path.
    close(mkstemp(name));
    unlink(name);
    path = name;
  }
  ~TempPath() { unlink(path.c_str()); }
  // Opens the file anew on each call, so a test can look at a trace that is still being written. A
  // file that does not exist reads as empty text.
  std::string text() const {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  Bytes bytes() const {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// Without the i / 251 term the bytes would repeat every 256, and data landing two pages off would
// look right. With salt 7, byte 0 is 7 and byte 256 is 8.
Bytes pattern(size_t n, uint8_t salt) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + salt + i / 251);
  return b;
}

// Drives a FlashRam directly, without the device around it. A test calls make() first, since chip
// is null until then, and then issues commands and reads the way a host would.
class Chip : public ::testing::Test {
 protected:
  // Called by the tests rather than from SetUp, because they choose the faults and the id. It can
  // be called again within a test: the array is refilled and a new chip replaces the old one, so
  // nothing carries over between cases.
  void make(FlashFaults faults = {}, uint64_t id = kFlashId29L1100) {
    array.fill(start);
    chip = std::make_unique<FlashRam>(array, id, faults);
    ASSERT_TRUE(trace.open(log.path));
  }
  // A 32-bit command as the host sends it: two 16-bit words, each low byte first.
  void command(uint32_t c) {
    // For example 0x4B000085 becomes the bytes 00 4B for the high word and 85 00 for the low word.
    const uint8_t high[2] = {uint8_t(c >> 16), uint8_t(c >> 24)}, low[2] = {uint8_t(c), uint8_t(c >> 8)};
    chip->write(kFlashCommandHigh, high, 2, trace);
    chip->write(kFlashCommandLow, low, 2, trace);
  }
  Bytes read(uint32_t offset, size_t n) {
    Bytes out(n);
    chip->read(offset, out.data(), n);
    return out;
  }
  // Reads until the chip is no longer busy; how many reads answered busy.
  unsigned wait() {
    // Byte 3 of the answer carries the busy bit, and the read that finds it clear is not counted.
    // Array data with that bit set would look busy too, so the chip should be answering its status
    // when this is called.
    unsigned busy = 0;
    while (read(0, 4)[3] & kFlashBusy) ++busy;
    return busy;
  }
  // Fills the page buffer from offset 0, then names the page to program. It does not wait: the
  // caller polls with wait() before looking at the result.
  void program(size_t page, const Bytes& data) {
    command(uint32_t(kFlashLoadBuffer) << 24);
    chip->write(0, data.data(), data.size(), trace);
    command(uint32_t(kFlashProgram) << 24 | uint32_t(page));
  }
  // Leaves the chip in read-array mode. An operation still running would answer with its status
  // instead, so wait for it first.
  Bytes contents() {
    command(uint32_t(kFlashReadArray) << 24);
    return read(0, kSize);
  }

  Bytes start = pattern(kSize, 7);
  SaveMemory array{kSize};
  TempPath log;
  Trace trace;
  // Declared after array and trace, so the chip is destroyed before the objects it was given.
  std::unique_ptr<FlashRam> chip;
};

TEST_F(Chip, ModesAnswerTheArrayTheStatusAndTheSiliconId) {
  for (uint64_t id : {kFlashId29L1100, kFlashIdMN63F81}) {
    SCOPED_TRACE(id);
    make({}, id);
    EXPECT_EQ(read(0x1000, 256), Bytes(start.begin() + 0x1000, start.begin() + 0x1100));  // read array at power-on
    command(uint32_t(kFlashIdMode) << 24);
    Bytes answer = read(0, 16);
    // The id comes most significant byte first and repeats every 8 bytes: i = 0 and i = 8 both
    // take the top byte, i = 7 the lowest.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(answer[i], uint8_t(id >> (8 * (7 - i % 8)))) << i;
    command(uint32_t(kFlashStatusMode) << 24);
    EXPECT_EQ(read(0, 8), Bytes(8, 0));  // nothing done yet
    EXPECT_EQ(contents(), start);
  }
}

TEST_F(Chip, EraseClearsExactlyItsSectorOrTheChip) {
  make();
  // The command names a page, and the whole sector around it goes. A sector is 128 pages of 128
  // bytes, so page 0x85 = 133 lies in sector 1, bytes 0x4000 to 0x7FFF. Nothing is erased until
  // the start command follows.
  command(uint32_t(kFlashSectorErase) << 24 | 0x85);  // a page of sector 1
  command(uint32_t(kFlashEraseStart) << 24);
  EXPECT_EQ(wait(), kFlashEraseBusyReads);
  EXPECT_EQ(chip->status(), kFlashErased);
  Bytes expect = start;
  std::fill(expect.begin() + 0x4000, expect.begin() + 0x8000, 0xFF);
  EXPECT_EQ(contents(), expect);

  command(uint32_t(kFlashEraseStart) << 24);  // the erase command is used up
  EXPECT_NE(log.text().find("reject: flash erase start without an erase command"), std::string::npos);
  command(uint32_t(kFlashChipErase) << 24);
  command(uint32_t(kFlashEraseStart) << 24);
  wait();
  EXPECT_EQ(contents(), Bytes(kSize, 0xFF));
}

TEST_F(Chip, ProgrammingOnlyClearsBits) {
  make();
  const Bytes page = pattern(kFlashPageSize, 99);
  command(uint32_t(kFlashSectorErase) << 24);
  command(uint32_t(kFlashEraseStart) << 24);
  wait();
  // Page 3 lies in the sector just erased, so ANDing with 0xFF leaves exactly the new data.
  program(3, page);
  EXPECT_EQ(wait(), kFlashProgramBusyReads);
  EXPECT_EQ(chip->status(), kFlashProgrammed);
  // Page 0x200 was never erased: it keeps the AND of old and new. A short load leaves the rest.
  program(0x200, page);
  wait();
  // Only 16 bytes are loaded. The other 112 must act as 0xFF, which clears no bits, and not as
  // leftovers of the page loaded before.
  program(0x201, Bytes(16, 0x00));
  wait();
  Bytes got = contents();
  EXPECT_EQ(Bytes(got.begin() + 3 * 128, got.begin() + 4 * 128), page);
  for (size_t i = 0; i < kFlashPageSize; ++i) {
    EXPECT_EQ(got[0x200 * 128 + i], start[0x200 * 128 + i] & page[i]) << i;
    EXPECT_EQ(got[0x201 * 128 + i], i < 16 ? 0 : start[0x201 * 128 + i]) << i;
  }
  EXPECT_EQ(got[4 * 128], 0xFF);  // the rest of the erased sector

  // Programming needs a loaded buffer and a page that exists; bus writes outside load mode change nothing.
  command(uint32_t(kFlashProgram) << 24 | 5);
  // The program command before this one is rejected because the earlier program used up its
  // buffer. This one loads a buffer, so the next rejection can only come from the page number.
  command(uint32_t(kFlashLoadBuffer) << 24);
  // Pages run from 0 to 0x3FF, so kFlashPages itself is the first that does not exist.
  command(uint32_t(kFlashProgram) << 24 | uint32_t(kFlashPages));
  command(uint32_t(kFlashReadArray) << 24);
  chip->write(0, page.data(), page.size(), trace);
  EXPECT_EQ(contents(), got);
  const std::string t = log.text();
  EXPECT_NE(t.find("reject: flash program without a page buffer loaded"), std::string::npos);
  EXPECT_NE(t.find("names page 0x400 beyond the last"), std::string::npos);
  EXPECT_NE(t.find("outside page buffer mode ignored"), std::string::npos);
}

TEST_F(Chip, BusyChipAnswersItsStatusAndTakesOnlyModeCommands) {
  make();
  command(uint32_t(kFlashSectorErase) << 24);
  command(uint32_t(kFlashEraseStart) << 24);
  command(uint32_t(kFlashReadArray) << 24);                // taken, but the status answers while busy
  // The 4-byte status repeats through a longer read, which still counts as one busy read.
  EXPECT_EQ(read(0, 8), (Bytes{0, 0, 0, kFlashBusy, 0, 0, 0, kFlashBusy}));
  // Page 0x80 is the first of sector 1. That sector must keep its data, as the expected contents
  // below show.
  command(uint32_t(kFlashSectorErase) << 24 | 0x80);        // ignored
  command(uint32_t(kFlashEraseStart) << 24);
  // Starts at 1 because the 8-byte read above already used one of the busy reads.
  for (unsigned i = 1; i < kFlashEraseBusyReads; ++i) read(0, 4);
  Bytes expect = start;
  std::fill(expect.begin(), expect.begin() + 0x4000, 0xFF);
  EXPECT_EQ(read(0, kSize), expect);  // the read-array mode holds once the erase is done
  EXPECT_NE(log.text().find("reject: flash busy, command 0x4B000080 (sector erase) ignored"), std::string::npos);
}

TEST_F(Chip, InjectedFaultsHappenOnceAndShowInTheStatus) {
  const Bytes page(kFlashPageSize, 0x00);
  // The faults are given as the number of the operation to hit, in the order failed erase, failed
  // program, lost program. 1 means the first and 0 none.
  struct Case {
    const char* name;
    FlashFaults faults;
    uint8_t status;
    size_t erased;      // bytes of sector 0 erased by the first erase
    size_t programmed;  // bytes of page 0 programmed by the first program
  } cases[] = {
      {"erase fails", {1, 0, 0}, kFlashFailed, 0x2000, 128},
      {"program fails", {0, 1, 0}, kFlashFailed, 0x4000, 64},
      {"program lost", {0, 0, 1}, kFlashProgrammed, 0x4000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make(c.faults);
    command(uint32_t(kFlashSectorErase) << 24);
    command(uint32_t(kFlashEraseStart) << 24);
    wait();
    // The status is looked at right after the faulty operation, because the program that follows
    // replaces it. A lost program still reports success, so only reading the page back reveals it.
    if (c.faults.fail_erase) {
      EXPECT_EQ(chip->status(), c.status);
    }
    program(0, page);
    wait();
    if (!c.faults.fail_erase) {
      EXPECT_EQ(chip->status(), c.status);
    }
    Bytes got = contents();
    for (size_t i = 0; i < 0x4000; ++i) {
      // When the erase fails, bytes 0 to 127 are programmed to 0x00, those up to 0x1FFF are 0xFF
      // and the rest of the sector keeps its start data.
      uint8_t after_erase = i < c.erased ? 0xFF : start[i];
      ASSERT_EQ(got[i], i < c.programmed ? 0x00 : after_erase) << i;
    }
    // The next erase and program do their work.
    command(uint32_t(kFlashSectorErase) << 24);
    command(uint32_t(kFlashEraseStart) << 24);
    wait();
    EXPECT_EQ(chip->status(), kFlashErased);
    program(1, page);
    wait();
    EXPECT_EQ(chip->status(), kFlashProgrammed);
    got = contents();
    EXPECT_EQ(Bytes(got.begin() + 128, got.begin() + 256), page);
    // The second erase cleared page 0 again, and the program after it went to page 1.
    EXPECT_EQ(got[0], 0xFF);
  }
}

// --- behind the N64 system: command sectors, DUMP.ROM reads, the save file, the trace ---

Bytes n64_sector(uint8_t op, uint32_t address, const Bytes& data = {}) {
  Bytes s(sector::kSize, 0);
  s[sector::kMarker] = sector::kMarkerByte;
  s[sector::kGroup] = sector::kGroupN64;
  s[sector::kOp] = op;
  sector::put_le32(&s[kAddressAt], address);
  sector::put_le16(&s[kLengthAt], uint32_t(data.size()));
  std::copy(data.begin(), data.end(), s.begin() + kDataAt);
  // The checksum is taken with its own two bytes still zero, so every other field has to be in
  // place by now. It is stored high byte first, unlike the little-endian address and length.
  uint16_t crc = generate_crc16(s.data(), int(s.size()));
  s[sector::kCrcHigh] = uint8_t(crc >> 8);
  s[sector::kCrcLow] = uint8_t(crc);
  return s;
}

TEST(FlashCartridge, ServesTheChipAtTheSaveAddressWithItsFileAndTrace) {
  // Declared before the device, so the files are removed only after it is destroyed.
  TempPath save, log;
  DeviceConfig config;
  config.flashram = true;
  config.save_path = save.path;
  config.trace_path = log.path;
  Device device;
  std::string error;
  ASSERT_TRUE(device.start(config, error)) << error;
  EXPECT_EQ(save.bytes(), Bytes(kSize, 0xFF));  // created erased

  auto send = [&](const Bytes& s) { return device.write(VolumeFile::kCmd, 0, s.data(), s.size()); };
  auto read_save = [&](size_t n) {
    // Each read moves the position on, so it is set back to the start of the save every time.
    // Polling depends on this to see the status from its first byte.
    send(n64_sector(kN64SetAddress, kN64SramBase));
    Bytes out(n);
    device.read(VolumeFile::kDump, 0, out.data(), n);
    return out;
  };
  auto command = [&](uint32_t c) {
    // Both halves go out in a single write of two sectors. For 0xA50003FF the high half carries 00
    // A5 and the low half FF 03.
    Bytes both = n64_sector(kN64Write, kN64SramBase + kFlashCommandHigh, {uint8_t(c >> 16), uint8_t(c >> 24)});
    Bytes low = n64_sector(kN64Write, kN64SramBase + kFlashCommandLow, {uint8_t(c), uint8_t(c >> 8)});
    both.insert(both.end(), low.begin(), low.end());
    send(both);
  };
  // One page programmed through a block-write sector, seen in the array and in the file.
  const Bytes page = pattern(kFlashPageSize, 3);
  command(uint32_t(kFlashLoadBuffer) << 24);
  send(n64_sector(kN64Write, kN64SramBase, page));
  // The last page, which is why the expected data sits in the final 128 bytes.
  command(uint32_t(kFlashProgram) << 24 | 0x3FF);
  while (read_save(1024)[3] & kFlashBusy) {
  }
  command(uint32_t(kFlashIdMode) << 24);
  const Bytes id = read_save(1024);
  EXPECT_EQ(Bytes(id.begin(), id.begin() + 8), (Bytes{0x11, 0x11, 0x80, 0x01, 0x00, 0xC2, 0x00, 0x1E}));
  command(uint32_t(kFlashReadArray) << 24);
  Bytes expect(kSize, 0xFF);
  std::copy(page.begin(), page.end(), expect.end() - 128);
  EXPECT_EQ(read_save(kSize), expect);
  // The file already holds the programmed page while the device is still running.
  EXPECT_EQ(save.bytes(), expect);
  const std::string t = log.text();
  for (const char* line : {"flash command 0xB4000000: load page buffer", "flash page buffer: 128 bytes at 0x00",
                           "flash command 0xA50003FF: program page", "flash command 0xF0000000: read array mode"})
    EXPECT_NE(t.find(line), std::string::npos) << line;
}

TEST(FlashCartridge, AReadFailsOnceAfterTheGivenByteAndTheNextIsServed) {
  DeviceConfig config;
  config.flashram = true;
  // The first read covers bytes 0 to 2047 and passes. The second would cover 2048 to 4095, which
  // takes in byte 3000, and fails. The third is served because the fault is spent.
  config.fail_once_after = 3000;
  Device device;
  std::string error;
  ASSERT_TRUE(device.start(config, error)) << error;
  Bytes out(2048);
  EXPECT_EQ(device.read(VolumeFile::kDump, 0, out.data(), 2048), 2048);
  EXPECT_EQ(device.read(VolumeFile::kDump, 0, out.data(), 2048), -EIO);
  EXPECT_EQ(device.read(VolumeFile::kDump, 0, out.data(), 2048), 2048);
  EXPECT_EQ(device.check(), 0);
}

TEST(FlashOptions, ChipFaultsAndTheOneFailingRead) {
  Options o;
  std::string error;
  // --flashram is not among these arguments, yet the chip must end up enabled. --flash-fault may
  // be repeated, each use setting its own counter, and its number may be hexadecimal: 0x10 is 16.
  ASSERT_TRUE(parse_options({"m", "--flash-chip", "MN63F81", "--flash-fault", "erase:2", "--flash-fault",
                             "lose-program:0x10", "--fail-once-after", "4096"},
                            o, error))
      << error;
  EXPECT_TRUE(o.device.flashram);
  EXPECT_EQ(o.device.flash_id, kFlashIdMN63F81);
  EXPECT_EQ(o.device.flash_faults.fail_erase, 2u);
  EXPECT_EQ(o.device.flash_faults.fail_program, 0u);
  EXPECT_EQ(o.device.flash_faults.lose_program, 16u);
  EXPECT_EQ(o.device.fail_once_after, 4096u);
  Options plain;
  ASSERT_TRUE(parse_options({"m", "--flashram"}, plain, error)) << error;
  EXPECT_EQ(plain.device.flash_id, kFlashId29L1100);

  // Operations are counted from 1, so erase:0 is refused rather than taken as no fault.
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--flash-chip", "29F010", "m"}, "--flash-chip wants 29L1100 or MN63F81, not 29F010"},
      {{"--flash-fault", "erase", "m"}, "--flash-fault wants erase:N, program:N or lose-program:N, not erase"},
      {{"--flash-fault", "erase:0", "m"}, "--flash-fault wants erase:N, program:N or lose-program:N, not erase:0"},
      {{"--flash-fault", "burn:3", "m"}, "--flash-fault wants erase:N, program:N or lose-program:N, not burn:3"},
      {{"--fail-once-after", "0", "m"}, "--fail-once-after wants a positive number, not 0"},
  };
  for (const auto& [args, message] : bad) {
    // A fresh Options for each case, so nothing set by one rejected command line reaches the next.
    Options rejected;
    EXPECT_FALSE(parse_options(args, rejected, error));
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace z64sim
