// The device model without FUSE: sector decoding, the N64 system, the system group, the files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "byte_order.h"
#include "cartridge.h"
#include "crc16.h"
#include "device.h"
#include "flashram.h"
#include "n64_unit.h"
#include "options.h"
#include "sector_codec.h"

namespace z64sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds one whole sector the way the host sends it: zero-filled, header fields and data in place,
// CRC last. The default length SIZE_MAX means "as long as the data"; another value declares a
// length that does not match the data, which the write-length test needs. The copy is not bounded,
// so the data has to fit between kDataAt and the CRC bytes.
Bytes sector_of(uint8_t group, uint8_t op, uint32_t address = 0, const Bytes& data = {}, size_t length = SIZE_MAX) {
  Bytes s(sector::kSize, 0);
  s[sector::kMarker] = sector::kMarkerByte;
  s[sector::kGroup] = group;
  s[sector::kOp] = op;
  bytes::put_le32(&s[n64_protocol::kAddressAt], address);
  bytes::put_le16(&s[n64_protocol::kLengthAt], uint32_t(length == SIZE_MAX ? data.size() : length));
  std::copy(data.begin(), data.end(), s.begin() + n64_protocol::kDataAt);
  // The CRC is taken while its own two bytes are still zero, then stored high byte first. A field
  // set after this line would turn the sector into a bad-crc one.
  uint16_t crc = generate_crc16(s.data(), int(s.size()));
  s[sector::kCrcHigh] = uint8_t(crc >> 8);
  s[sector::kCrcLow] = uint8_t(crc);
  return s;
}

// Shorthand for group 0x10, whose declared length is always the real size of the data. Tests that
// need a false length or another group call sector_of directly.
Bytes n64(uint8_t op, uint32_t address = 0, const Bytes& data = {}) { return sector_of(0x10, op, address, data); }

// Joins the sectors without padding, so with whole sectors number i starts at byte i * 512 of the
// batch.
Bytes batch(std::initializer_list<Bytes> sectors) {
  Bytes out;
  for (const Bytes& s : sectors) out.insert(out.end(), s.begin(), s.end());
  return out;
}

// A temporary file removed at the end of the test.
struct TempFile {
  std::string path;
  TempFile() {
    // mkstemp overwrites the X's in place, so the name has to be a writable array and not a string
    // literal. The descriptor is closed at once because the code under test opens the file by its
    // path.
    char name[] = "/tmp/z64sim-test-XXXXXX";
    int fd = mkstemp(name);
    close(fd);
    path = name;
  }
  // The result is ignored: a test may already have removed the file, and one that was removed and
  // created again under the same path is cleaned up here too.
  ~TempFile() { unlink(path.c_str()); }
  // Opens the file anew on each call. Tests call this while the device or chip still has its trace
  // open, so a trace line must have reached the file by the time the call that caused it returns.
  std::string text() const {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // A file that cannot be opened gives an empty vector, so a missing file fails a comparison with
  // the expected contents.
  Bytes bytes() const {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

// --- sector decoding ---

TEST(SectorCodec, DecodesAValidSector) {
  Bytes s = n64(n64_protocol::kWrite, 0x08000010, {1, 2});
  Sector d = decode_sector(s.data(), s.size());
  EXPECT_EQ(d.status, SectorStatus::kOk);
  EXPECT_EQ(d.group, 0x10);
  EXPECT_EQ(d.op, n64_protocol::kWrite);
  EXPECT_EQ(d.address, 0x08000010u);
  EXPECT_EQ(d.length, 2u);
}

// Each case damages a single bit or shortens the size passed to the decoder. The buffer itself
// stays 512 bytes long, so the truncated cases test only how the decoder treats the size. A CRC
// detects any single flipped bit, so one bit is enough at each place, including the two CRC bytes
// themselves.
TEST(SectorCodec, RejectsDamagedSectors) {
  struct Case {
    const char* name;
    size_t size;
    size_t flip;  // byte to damage, or SIZE_MAX
    SectorStatus expect;
  } cases[] = {
      {"marker", 512, 0, SectorStatus::kBadMarker},
      {"argument byte", 512, 100, SectorStatus::kBadCrc},
      {"crc high byte", 512, 510, SectorStatus::kBadCrc},
      {"crc low byte", 512, 511, SectorStatus::kBadCrc},
      {"one byte short", 511, SIZE_MAX, SectorStatus::kTruncated},
      {"empty", 0, SIZE_MAX, SectorStatus::kTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes s = n64(n64_protocol::kSetAddress, 0x10000000);
    if (c.flip != SIZE_MAX) s[c.flip] ^= 0x01;
    EXPECT_EQ(decode_sector(s.data(), c.size).status, c.expect);
  }
}

// The other sectors here get their CRC from generate_crc16, so an error that the decoder shared
// with it would cancel out. This fixed value, 0x0ACA for a sector with nothing but its marker set,
// ties the decoder to a known result.
TEST(SectorCodec, KnownCrcOfAnEmptySector) {
  Bytes s(512, 0);
  s[0] = 'Z';
  s[510] = 0x0A, s[511] = 0xCA;
  EXPECT_EQ(decode_sector(s.data(), s.size()).status, SectorStatus::kOk);
}

// --- the N64 system and the volume files ---

class Model : public ::testing::Test {
 protected:
  // The trace path of the fixture replaces whatever the config holds, so trace.text() belongs to
  // this device. ASSERT_TRUE leaves only this helper on failure; the calling test runs on with a
  // device that did not start.
  void start(DeviceConfig config = {}) {
    config.trace_path = trace.path;
    std::string error;
    ASSERT_TRUE(device.start(config, error)) << error;
  }
  static DeviceConfig demo() {
    DeviceConfig c;
    c.rom = demo_rom();
    c.save = demo_save();
    return c;
  }
  // Returns what the device returns, the number of bytes taken or a negative errno, so tests can
  // check both through the same call.
  long send(const Bytes& b, uint64_t offset = 0) { return device.write(VolumeFile::kCmd, offset, b.data(), b.size()); }
  // The result is cut to the number of bytes served, so its size shows a short read. An error
  // becomes an empty vector and its errno is lost; tests that care which error came call
  // device.read directly.
  Bytes read(VolumeFile file, uint64_t offset, size_t length) {
    Bytes out(length);
    long n = device.read(file, offset, out.data(), length);
    out.resize(n < 0 ? 0 : size_t(n));
    return out;
  }
  // The offset can stay 0 because the device serves DUMP.ROM from its own read position. Two dumps
  // in a row therefore return consecutive parts of the bus, not the same bytes twice.
  Bytes dump(size_t length) { return read(VolumeFile::kDump, 0, length); }
  // Moves the read position to the save and leaves it just behind the save. A test that wants ROM
  // bytes afterwards has to set the address or send an init first.
  Bytes sram() {
    send(n64(n64_protocol::kSetAddress, n64_protocol::kSaveStart));
    return dump(SaveMemory::kSize);
  }

  // Declared before the device and so destroyed after it: the trace file is removed only once the
  // device is gone.
  TempFile trace;
  Device device;
};

// Works out the expected bytes one address at a time. The cast wraps the sum at 32 bits, as the
// read position does at the end of the address space.
Bytes open_bus(uint32_t address, size_t length) {
  Bytes out(length);
  for (size_t i = 0; i < length; ++i) out[i] = n64_open_bus(uint32_t(address + i));
  return out;
}

// The range is not checked: at + n must not exceed the size of v. With a dump that may come back
// short, check the size first.
Bytes slice(const Bytes& v, size_t at, size_t n) { return Bytes(v.begin() + at, v.begin() + at + n); }

// Each 16-bit word reads as the low half of its own address, high byte first: 0x10001234 gives 12
// 34 and 0x10001236 gives 12 36. From the odd address 0x1000FFFF the first byte is the low byte of
// word 0xFFFE, then comes the word at 0x10010000, whose low half is 0.
TEST_F(Model, OpenBusWordsAreTheLowHalfOfTheirAddress) {
  EXPECT_EQ(open_bus(0x10001234, 4), (Bytes{0x12, 0x34, 0x12, 0x36}));
  EXPECT_EQ(open_bus(0x1000FFFF, 3), (Bytes{0xFE, 0x00, 0x00}));
}

TEST_F(Model, ReadsFollowTheReadPositionAcrossRegions) {
  DeviceConfig c;
  c.rom = Bytes(4096, 0xAB);
  start(c);
  // Power-on and init put the position at the first ROM byte; the file offset is not used.
  EXPECT_EQ(read(VolumeFile::kDump, 12345, 1024), Bytes(1024, 0xAB));
  send(n64(n64_protocol::kInit));
  EXPECT_EQ(dump(1024), Bytes(1024, 0xAB));
  // A read that crosses the end of the ROM continues on the open bus.
  Bytes cross = dump(4096);
  // The dump before left the position at ROM byte 1024, so 4096 - 1024 = 3072 ROM bytes remain.
  // The other 1024 come from 0x10000000 + 4096 = 0x10001000 onwards.
  EXPECT_EQ(slice(cross, 0, 3072), Bytes(3072, 0xAB));
  EXPECT_EQ(slice(cross, 3072, 1024), open_bus(0x10001000, 1024));
  // Below SRAM and between SRAM and ROM the bus is open too.
  send(n64(n64_protocol::kSetAddress, 0x07FFFC00));
  Bytes below = dump(2048);
  EXPECT_EQ(slice(below, 0, 1024), open_bus(0x07FFFC00, 1024));
  EXPECT_EQ(slice(below, 1024, 1024), Bytes(1024, 0xFF));  // erased SRAM
  // SRAM is 32 KiB and ends at 0x08008000, so the read starts 512 bytes before its end and the
  // second half falls into the gap.
  send(n64(n64_protocol::kSetAddress, 0x08007E00));
  Bytes past = dump(1024);
  EXPECT_EQ(slice(past, 512, 512), open_bus(0x08008000, 512));
}

TEST_F(Model, MirroringCartridgeRepeatsItsRomToTheEndOfTheWindow) {
  DeviceConfig c;
  c.rom.resize(4096);
  // i * 7 alone would repeat every 256 bytes. Adding i / 256 makes the blocks differ, so a mirror
  // that is off by a multiple of 256 bytes does not pass.
  for (size_t i = 0; i < c.rom.size(); ++i) c.rom[i] = uint8_t(i * 7 + i / 256);
  c.mirror = true;
  start(c);
  // A read across the ROM's end goes on with its start.
  send(n64(n64_protocol::kSetAddress, n64_protocol::kRomStart + 3584));
  Bytes cross = dump(1024);
  EXPECT_EQ(slice(cross, 0, 512), slice(c.rom, 3584, 512));
  EXPECT_EQ(slice(cross, 512, 512), slice(c.rom, 0, 512));
  // Five full repeats and 1000 bytes in: 21480 % 4096 = 1000. The 1024 bytes from there end at
  // 2024, so this read stays within one copy.
  send(n64(n64_protocol::kSetAddress, n64_protocol::kRomStart + 5 * 4096 + 1000));
  EXPECT_EQ(dump(1024), slice(c.rom, 1000, 1024));
  // The window ends where the ROM's address range does; SRAM and the open bus stay as they were.
  send(n64(n64_protocol::kSetAddress, kN64RomDomainEnd - 512));
  Bytes end = dump(1024);
  EXPECT_EQ(slice(end, 0, 512), slice(c.rom, 4096 - 512, 512));
  EXPECT_EQ(slice(end, 512, 512), open_bus(kN64RomDomainEnd, 512));
  EXPECT_EQ(sram(), Bytes(SaveMemory::kSize, 0xFF));
  send(n64(n64_protocol::kSetAddress, n64_protocol::kRomStart - 1024));
  EXPECT_EQ(dump(1024), open_bus(n64_protocol::kRomStart - 1024, 1024));
}

// A ROM that is no power of two is built of chips: 12 KiB are 8 and 4 KiB; past its end the 4 KiB
// chip repeats up to 16 KiB, then all of it again.
TEST_F(Model, MirroringCartridgeOfSeveralChipsRepeatsEachInItsWindow) {
  DeviceConfig c;
  c.rom.resize(12 << 10);
  for (size_t i = 0; i < c.rom.size(); ++i) c.rom[i] = uint8_t(i * 7 + i / 256);
  c.mirror = true;
  start(c);
  // Worked through for 15 KiB: it is 3 KiB past the image's end, inside the repeated 4 KiB chip
  // that starts at 8 KiB, so it reads at 8 + 3 = 11 KiB. For 29 KiB the 16 KiB pattern is taken
  // off first, leaving 13; that is 1 KiB past the end and reads at 8 + 1 = 9 KiB.
  const struct {
    uint32_t offset;  // on the bus, from the ROM's start
    size_t in_rom;    // where it reads in the image
  } cases[] = {{12 << 10, 8 << 10}, {15 << 10, 11 << 10}, {16 << 10, 0}, {26 << 10, 10 << 10}, {29 << 10, 9 << 10}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.offset);
    send(n64(n64_protocol::kSetAddress, n64_protocol::kRomStart + k.offset));
    EXPECT_EQ(dump(1024), slice(c.rom, k.in_rom, 1024));
  }
  // Filled in by chip_offset with the number of bytes that can be read in one go from the returned
  // offset: from 9 KiB to the end of the image at 12 KiB that is 3 KiB.
  size_t run = 0;
  EXPECT_EQ(chip_offset(13 << 10, 12 << 10, run), size_t(9 << 10));
  EXPECT_EQ(run, size_t(3 << 10)) << "to the end of the 4 KiB chip";
}

// A flaky contact flips one bit now and then in long reads, at another place each time; short
// reads come back right.
TEST_F(Model, FlakyContactFlipsABitInLongReadsOnly) {
  DeviceConfig c = demo();
  c.flaky = true;
  start(c);
  for (int i = 0; i < 20; ++i) {
    send(n64(n64_protocol::kSetAddress, n64_protocol::kRomStart));
    EXPECT_EQ(dump(kMinRead * 8), slice(c.rom, 0, kMinRead * 8));
  }
  std::vector<size_t> flipped;
  for (int i = 0; i < 4; ++i) {
    // Each pass goes back to the same address, so a difference between passes can come only from
    // the fault and not from other ROM contents.
    send(n64(n64_protocol::kSetAddress, n64_protocol::kRomStart));
    const Bytes got = dump(1 << 20);
    size_t bits = 0, at = 0;
    for (size_t k = 0; k < got.size(); ++k) {
      if (got[k] == c.rom[k]) continue;
      // Counts differing bits rather than bytes, so two flips within one byte do not pass as one.
      // With a total of exactly one, the byte noted in "at" is the one that was hit.
      bits += size_t(__builtin_popcount(unsigned(got[k] ^ c.rom[k])));
      at = k;
    }
    EXPECT_EQ(bits, 1u) << "a 1 MiB read flips exactly one bit";
    flipped.push_back(at);
  }
  std::sort(flipped.begin(), flipped.end());
  // After sorting, the first and last places differ as soon as two of the four do, which rules out
  // a fault that is stuck at one address.
  EXPECT_NE(flipped.front(), flipped.back()) << "at another place each time";
}

// --flaky-save N spoils only the Nth read that starts at the save's first byte, at its middle
// byte's lowest bit; reads that continue the save or start elsewhere are neither spoiled nor counted.
TEST_F(Model, FlakySaveSpoilsOnlyTheChosenSaveRead) {
  DeviceConfig c = demo();
  c.flaky_save = 2;
  start(c);
  const Bytes save = sram();
  EXPECT_EQ(save, c.save) << "read 1";
  // Starts inside the save but not at its first byte, so it must not use up the count; the next
  // read from the first byte is still read 2.
  send(n64(n64_protocol::kSetAddress, n64_protocol::kSaveStart + 2048));
  EXPECT_EQ(dump(2048), slice(c.save, 2048, 2048)) << "not from the first byte";
  send(n64(n64_protocol::kSetAddress, n64_protocol::kSaveStart));
  Bytes spoiled = dump(2048);
  EXPECT_EQ(dump(2048), slice(c.save, 2048, 2048)) << "the read that continues it";
  // The spoiled read covers 2048 bytes, so its middle byte is 1024. Flipping bit 0 back must give
  // the true save, which proves that this bit and no other was wrong.
  spoiled[1024] ^= 1;
  EXPECT_EQ(spoiled, slice(c.save, 0, 2048)) << "read 2";
  EXPECT_NE(trace.text().find("flaky-save: bit 0 of byte 1024 of save read 2 flipped"), std::string::npos);
  EXPECT_EQ(sram(), c.save) << "read 3";
}

// The read starts 512 bytes below 2^32, so its second half has to come from address 0 onwards.
TEST_F(Model, ReadPositionWrapsAtTheEndOfTheAddressSpace) {
  start();
  send(n64(n64_protocol::kSetAddress, 0xFFFFFE00));
  Bytes b = dump(1024);
  EXPECT_EQ(slice(b, 0, 512), open_bus(0xFFFFFE00, 512));
  EXPECT_EQ(slice(b, 512, 512), open_bus(0, 512));
}

// The config still carries a ROM and a save image; inserted = false alone has to hide both. A
// write to the save address is then reported as outside SRAM, because without a cartridge there is
// none.
TEST_F(Model, NoCartridgeAnswersOpenBusEverywhere) {
  DeviceConfig c = demo();
  c.inserted = false;
  start(c);
  EXPECT_EQ(dump(1024), open_bus(0x10000000, 1024));
  EXPECT_EQ(sram(), open_bus(0x08000000, SaveMemory::kSize));
  send(n64(n64_protocol::kWrite, n64_protocol::kSaveStart, {1, 2}));
  EXPECT_NE(trace.text().find("outside SRAM ignored"), std::string::npos);
}

TEST_F(Model, WritesChangeSramExactlyAndNothingElse) {
  start(demo());
  Bytes expect = demo_save();
  Bytes block(500);
  for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i ^ 0x5A);
  // The device reports the full 3 * 512 bytes although the last sector aims at the ROM. The host
  // cannot tell an ignored write from the return value; only the trace shows it.
  ASSERT_EQ(send(batch({n64(n64_protocol::kWrite, n64_protocol::kSaveStart + 2, {0x34, 0x12}),
                        n64(n64_protocol::kWrite, n64_protocol::kSaveStart + 0x1000, block),
                        n64(n64_protocol::kWrite, 0x10000000, {9, 9})})),
            3 * 512);
  expect[2] = 0x34, expect[3] = 0x12;
  std::copy(block.begin(), block.end(), expect.begin() + 0x1000);
  // The whole save is compared, not just the written places, so a stray write anywhere else in it
  // fails too.
  EXPECT_EQ(sram(), expect);
  send(n64(n64_protocol::kInit));
  EXPECT_EQ(dump(1024), slice(demo_rom(), 0, 1024));  // the ROM write was ignored
  EXPECT_NE(trace.text().find("write of 2 bytes at 0x10000000 outside SRAM ignored"), std::string::npos);
}

// The declared length decides alone: 0 and anything above kDataRoom store nothing at all, and an
// overlong write is dropped rather than cut to the room there is.
TEST_F(Model, WriteLengthsAtTheEdgeOfTheSector) {
  struct Case {
    size_t length;
    bool stored;
  } cases[] = {{0, false}, {1, true}, {n64_protocol::kDataRoom, true}, {n64_protocol::kDataRoom + 1, false}, {512, false}, {0xFFFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // Every case needs a device of its own, since bytes stored by one case would still be in the
    // save for the next.
    Device fresh;
    std::string error;
    ASSERT_TRUE(fresh.start(demo(), error));
    // The data is capped at kDataRoom so that sector_of stays within the sector; the too large
    // length goes in separately as the declared one.
    Bytes data(std::min<size_t>(c.length, n64_protocol::kDataRoom), 0x11);
    Bytes s = sector_of(0x10, n64_protocol::kWrite, n64_protocol::kSaveStart, data, c.length);
    fresh.write(VolumeFile::kCmd, 0, s.data(), s.size());
    Bytes set = n64(n64_protocol::kSetAddress, n64_protocol::kSaveStart);
    fresh.write(VolumeFile::kCmd, 0, set.data(), set.size());
    Bytes got(SaveMemory::kSize);
    fresh.read(VolumeFile::kDump, 0, got.data(), got.size());
    Bytes expect = demo_save();
    if (c.stored) std::fill_n(expect.begin(), c.length, 0x11);
    EXPECT_EQ(got, expect);
  }
}

TEST_F(Model, WriteAcrossTheEndOfSramStoresOnlyTheSramPart) {
  start(demo());
  // Four bytes starting two before the end: 1 and 2 land in the last two bytes of the save, 3 and
  // 4 fall outside and are only traced.
  send(n64(n64_protocol::kWrite, n64_protocol::kSaveStart + SaveMemory::kSize - 2, {1, 2, 3, 4}));
  Bytes s = sram();
  EXPECT_EQ(slice(s, SaveMemory::kSize - 2, 2), (Bytes{1, 2}));
  EXPECT_NE(trace.text().find("outside SRAM ignored"), std::string::npos);
}

TEST_F(Model, DamagedSectorsAreIgnoredAndTheRestOfTheBatchRuns) {
  start(demo());
  Bytes bad = n64(n64_protocol::kWrite, n64_protocol::kSaveStart, {0xEE, 0xEE});
  bad[20] ^= 1;  // wrong CRC
  Bytes unmarked = n64(n64_protocol::kWrite, n64_protocol::kSaveStart + 4, {0xEE, 0xEE});
  unmarked[0] = 'Y';
  // The one good write comes after four sectors that are refused for different reasons. Finding 7,
  // 7 at offset 8 therefore shows that none of them stopped the batch.
  Bytes b = batch({bad, unmarked, sector_of(0x55, 0x01), n64(0x7F), n64(n64_protocol::kWrite, n64_protocol::kSaveStart + 8, {7, 7})});
  b.insert(b.end(), 100, 0xCC);  // a truncated sector at the end
  // The write counts as complete, 5 * 512 + 100 = 2660 bytes, even though just one of the sectors
  // had an effect. Refusals go to the trace and not to the host.
  EXPECT_EQ(send(b), long(b.size()));
  Bytes expect = demo_save();
  expect[8] = 7, expect[9] = 7;
  EXPECT_EQ(sram(), expect);
  std::string t = trace.text();
  for (const char* line : {"crc=bad-crc", "reject: bad-crc sector", "crc=bad-marker", "reject: unknown group 0x55",
                           "reject: unknown N64 operation 0x7F", "reject: truncated sector of 100 bytes"})
    EXPECT_NE(t.find(line), std::string::npos) << line;
}

TEST_F(Model, CommandWritesOnlyAtOffsetZero) {
  start();
  Bytes s = n64(n64_protocol::kInit);
  // No batch has been written yet, so offset 512 continues nothing and is refused even though it
  // is a multiple of the sector size.
  EXPECT_EQ(send(s, 512), -EINVAL);
  EXPECT_EQ(send(s, 1), -EINVAL);
  EXPECT_EQ(device.write(VolumeFile::kDump, 0, s.data(), s.size()), -EACCES);
  EXPECT_EQ(send(s, 0), 512);
  EXPECT_NE(trace.text().find("reject: CMD.CMD write of 512 bytes at offset 512 (EINVAL)"), std::string::npos);
  // CMD.CMD reads back the last batch.
  EXPECT_EQ(device.size(VolumeFile::kCmd), 512u);
  // 1024 bytes are asked for but the file is only as long as the batch, so the read returns the
  // 512 bytes of s.
  EXPECT_EQ(read(VolumeFile::kCmd, 0, 1024), s);
}

TEST_F(Model, ACutBatchContinuesOnlyWhereItEnded) {
  start(demo());
  Bytes first = batch({n64(n64_protocol::kWrite, n64_protocol::kSaveStart, {1, 1}), n64(n64_protocol::kWrite, n64_protocol::kSaveStart + 2, {2, 2})});
  Bytes rest = n64(n64_protocol::kWrite, n64_protocol::kSaveStart + 4, {3, 3});
  ASSERT_EQ(send(first), 1024);
  EXPECT_EQ(device.write(VolumeFile::kCmd, 512, rest.data(), rest.size(), true), -EINVAL);   // not the end
  EXPECT_EQ(device.write(VolumeFile::kCmd, 1024, rest.data(), rest.size(), false), -EINVAL);  // another writer
  // Accepted because it starts at 1024, exactly where the first batch ended, with the last
  // argument true. The two refused attempts above must leave the batch as it was, or this one
  // would fail as well. The file then grows to 1024 + 512 = 1536 bytes.
  EXPECT_EQ(device.write(VolumeFile::kCmd, 1024, rest.data(), rest.size(), true), 512);
  EXPECT_EQ(device.size(VolumeFile::kCmd), 1536u);
  EXPECT_EQ(slice(sram(), 0, 8), (Bytes{1, 1, 2, 2, 3, 3, demo_save()[6], demo_save()[7]}));
}

TEST_F(Model, DriverFileLayout) {
  DeviceConfig c;
  c.label = "A FIRMWARE TEXT THAT IS LONG";
  c.version_label = "KRM_PCB02_FW999";
  start(c);
  EXPECT_EQ(device.size(VolumeFile::kDriver), 0x8400u);
  Bytes id = read(VolumeFile::kDriver, 0x8000, 1024);
  ASSERT_EQ(id.size(), 1024u);
  EXPECT_EQ(std::string(id.begin(), id.begin() + 16), "A FIRMWARE TEXT ");  // 16 bytes, no terminator
  Bytes label = read(VolumeFile::kDriver, 0x2000, 1024);
  // The string is built from a bare pointer and runs to the first zero byte, so unlike the 16-byte
  // text above this label has to be terminated in the file.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(label.data())), "KRM_PCB02_FW999");
  // Reads past the end are short, then empty.
  EXPECT_EQ(read(VolumeFile::kDriver, 0x8200, 1024).size(), 512u);
  EXPECT_EQ(read(VolumeFile::kDriver, 0x8400, 1024).size(), 0u);
  EXPECT_EQ(read(VolumeFile::kDump, kDumpFileSize, 1024).size(), 0u);
  // A short read is served and traced as a protocol violation.
  EXPECT_EQ(read(VolumeFile::kDriver, 0x8000, 16).size(), 16u);
  EXPECT_NE(trace.text().find("violation: read of 16 bytes, below 1024"), std::string::npos);
}

TEST_F(Model, SystemGroupAnswersSerialAndBootDevice) {
  DeviceConfig c;
  c.serial = {1, 2, 3, 4, 5, 6, 7, 8};
  start(c);
  // Answers appear at the start of the driver file: the command goes out through CMD.CMD, then the
  // first bytes of the driver file are read. The zeros after the eight serial bytes are checked to
  // show that nothing else was written there.
  send(sector_of(0xF0, sys::kOpSerial));
  EXPECT_EQ(slice(read(VolumeFile::kDriver, 0, 1024), 0, 10), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 0, 0}));
  send(sector_of(0xF0, sys::kOpGetBoot));
  EXPECT_EQ(slice(read(VolumeFile::kDriver, 0, 1024), 0, 8), (Bytes{'0', 0, 0, 0, 0, 0, 0, 0}));
  // Every command starts from a clear answer area, also one without an answer.
  send(sector_of(0xF0, sys::kOpSerial));
  send(n64(n64_protocol::kInit));
  EXPECT_EQ(read(VolumeFile::kDriver, 0, 1024), Bytes(1024, 0));
  send(sector_of(0xF0, 0x77));
  EXPECT_NE(trace.text().find("reject: unknown system operation 0x77"), std::string::npos);
}

// The limit counts bytes over several reads: 2048 and then 952 make 3000. The read that reaches it
// is cut short, and from then on reads of either file, commands and check() return -EIO, with no
// way back.
TEST_F(Model, FailAfterServesUpToTheLimitThenFailsEverything) {
  DeviceConfig c = demo();
  c.fail_after = 3000;
  start(c);
  EXPECT_EQ(dump(2048).size(), 2048u);
  EXPECT_EQ(dump(2048).size(), 952u);  // the rest up to the limit
  Bytes b(1024);
  EXPECT_EQ(device.read(VolumeFile::kDump, 0, b.data(), b.size()), -EIO);
  EXPECT_EQ(device.read(VolumeFile::kDriver, 0x8000, b.data(), b.size()), -EIO);
  EXPECT_EQ(send(n64(n64_protocol::kInit)), -EIO);
  EXPECT_EQ(device.check(), -EIO);
}

TEST_F(Model, TraceLinesForSectorsAndReads) {
  start();
  send(n64(n64_protocol::kSetAddress, 0x10000040));
  read(VolumeFile::kDump, 0, 1024);
  // Compares the complete text, so an extra line fails as well. Starting the device must not trace
  // anything, and each sector or read gives exactly one line.
  EXPECT_EQ(trace.text(),
            "cmd group=0x10 op=0x02 address=0x10000040 length=0 crc=ok\n"
            "read file=DUMP.ROM offset=0 length=1024\n");
}

// --- cartridge contents ---

TEST(Cartridge, DemoImagesAreDeterministicAndCarryTheirHeader) {
  Bytes rom = demo_rom();
  ASSERT_EQ(rom.size(), 16u << 20);
  EXPECT_EQ(slice(rom, 0, 4), (Bytes{0x80, 0x37, 0x12, 0x40}));
  EXPECT_EQ(slice(rom, 0x10, 8), (Bytes{0x58, 0xFD, 0x3F, 0x25, 0xD9, 0x2E, 0xAA, 0x8D}));
  // Other tests compare device contents with a fresh call of demo_rom or demo_save, which works
  // only if each call gives the same bytes.
  EXPECT_EQ(rom, demo_rom());
  EXPECT_EQ(demo_save().size(), 32768u);
  // A demo save that looked erased could not be told from one that was never loaded.
  EXPECT_NE(demo_save(), Bytes(32768, 0xFF));
}

TEST(Cartridge, ImagesArePutIntoCartridgeOrder) {
  const Bytes z64 = {0x80, 0x37, 0x12, 0x40, 0xAA, 0xBB, 0xCC, 0xDD};
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {
      {"big-endian", z64},
      {"byte-swapped", {0x37, 0x80, 0x40, 0x12, 0xBB, 0xAA, 0xDD, 0xCC}},
      {"word-swapped", {0x40, 0x12, 0x37, 0x80, 0xDD, 0xCC, 0xBB, 0xAA}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Works in place and tells the order from the leading bytes. 37 80 40 12 becomes 80 37 12 40
    // by swapping pairs, 40 12 37 80 by reversing each group of four.
    to_cartridge_order(c.image);
    EXPECT_EQ(c.image, z64);
  }
  Bytes odd = {0x37, 0x80, 0x40, 0x12, 0x01};  // a trailing odd byte stays where it is
  to_cartridge_order(odd);
  EXPECT_EQ(odd, (Bytes{0x80, 0x37, 0x12, 0x40, 0x01}));
}

TEST(Cartridge, SaveFileIsCreatedErasedAndWrittenThrough) {
  TempFile file;
  // TempFile has already created an empty file. Removing it makes attach take the path where no
  // file exists and one has to be created, filled with 0xFF.
  unlink(file.path.c_str());
  SaveMemory save;
  std::string error;
  ASSERT_TRUE(save.attach(file.path, error)) << error;
  EXPECT_EQ(file.bytes(), Bytes(32768, 0xFF));
  const uint8_t data[3] = {1, 2, 3};
  ASSERT_TRUE(save.write(100, data, 3));
  Bytes expect(32768, 0xFF);
  std::copy(data, data + 3, expect.begin() + 100);
  // The file is read while the SaveMemory object is still alive, so the write has to be in the
  // file at once and not only when the object is destroyed.
  EXPECT_EQ(file.bytes(), expect);
  // An existing short file is loaded and completed.
  SaveMemory again;
  ASSERT_TRUE(again.attach(file.path, error));
  EXPECT_EQ(again.data()[101], 2);
  EXPECT_FALSE(SaveMemory().attach("/nonexistent-dir/save.sav", error));
}

// --- the FlashRAM chip ---

constexpr size_t kFlashSize = SaveMemory::kFlashSize;

// The salt sets two patterns apart, and i / 251 breaks the 256-byte period of i * 31: with salt 7,
// byte 0 is 7 but byte 256 is 8. Data that lands in the wrong page therefore shows up.
Bytes pattern(size_t n, uint8_t salt) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + salt + i / 251);
  return b;
}

// Drives a FlashRam directly, without sectors or a device. A test calls make first, sends commands
// and polls with wait until the chip is ready; contents then reads back the whole array to compare
// with a copy the test changed by hand. The chip is declared last and so destroyed before the
// array and trace it works with.
class Chip : public ::testing::Test {
 protected:
  // May be called again within a test: the array goes back to the start pattern and a new chip
  // replaces the old one, so modes, a loaded buffer and used-up faults do not carry over.
  void make(FlashFaults faults = {}, uint64_t id = kFlashId29L1100,
            FlashAddressing addressing = FlashAddressing::kLinear) {
    array.fill(start);
    chip = std::make_unique<FlashRam>(array, id, faults, addressing);
    ASSERT_TRUE(trace.open(log.path));
  }
  // A 32-bit command as the host sends it: two 16-bit words, each low byte first.
  void command(uint32_t c) {
    // 0x4B000080 is sent as 00 4B to the high word's address and then 80 00 to the low word's.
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
    // The status sits in the last byte of each four-byte answer, and every poll uses up one of the
    // busy reads. Call this only after an erase or program was started: on an idle chip in
    // read-array mode byte 3 is save data, whose bits would be taken for the busy flag.
    unsigned busy = 0;
    while (read(0, 4)[3] & kFlashBusy) ++busy;
    return busy;
  }
  // Loads the page buffer from its first byte, then names the target page in the low bits of the
  // program command. It does not wait, so the caller has to before sending the next erase or
  // program.
  void program(size_t page, const Bytes& data) {
    command(uint32_t(kFlashLoadBuffer) << 24);
    chip->write(0, data.data(), data.size(), trace);
    command(uint32_t(kFlashProgram) << 24 | uint32_t(page));
  }
  // Leaves the chip in read-array mode. Call it after wait, because a busy chip answers its status
  // here instead of the array.
  Bytes contents() {
    command(uint32_t(kFlashReadArray) << 24);
    return read(0, kFlashSize);
  }

  Bytes start = pattern(kFlashSize, 7);
  SaveMemory array{kFlashSize};
  TempFile log;
  Trace trace;
  std::unique_ptr<FlashRam> chip;
};

TEST_F(Chip, ModesAnswerTheArrayTheStatusAndTheSiliconId) {
  for (uint64_t id : {kFlashId29L1100, kFlashIdMN63F81}) {
    SCOPED_TRACE(id);
    make({}, id);
    EXPECT_EQ(read(0x1000, 256), Bytes(start.begin() + 0x1000, start.begin() + 0x1100));  // read array at power-on
    command(uint32_t(kFlashIdMode) << 24);
    Bytes answer = read(0, 16);
    // The ID is sent highest byte first and repeats every eight bytes: i = 0 and i = 8 both take
    // the top byte, shifted down by 56.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(answer[i], uint8_t(id >> (8 * (7 - i % 8)))) << i;
    command(uint32_t(kFlashStatusMode) << 24);
    EXPECT_EQ(read(0, 8), Bytes(8, 0));  // nothing done yet
    EXPECT_EQ(contents(), start);
  }
}

// A halved-address chip: a read in read-array mode starts at twice its offset and runs on
// linearly, wrapping at the array's end; one read from offset 0 is the whole array in order.
// Programming (by page number), the status and the ID do not depend on it.
TEST_F(Chip, HalvedAddressingStartsEachArrayReadAtTwiceItsOffset) {
  make({}, kFlashId29L1100, FlashAddressing::kHalved);
  EXPECT_EQ(read(0, kFlashSize), start);
  EXPECT_EQ(read(0x80, 0x100), Bytes(start.begin() + 0x100, start.begin() + 0x200));
  Bytes wrapped(start.begin() + kFlashSize - 0x40, start.end());
  wrapped.insert(wrapped.end(), start.begin(), start.begin() + 0x40);
  // Twice this offset is kFlashSize - 0x40, so 0x40 bytes come from the end of the array and the
  // other 0x40 from its start.
  EXPECT_EQ(read(uint32_t(kFlashSize / 2 - 0x20), 0x80), wrapped);
  // Twice this offset is kFlashSize + 0x100, past the end, so the start itself wraps to 0x100.
  EXPECT_EQ(read(uint32_t(kFlashSize / 2 + 0x80), 0x80), Bytes(start.begin() + 0x100, start.begin() + 0x180));

  command(uint32_t(kFlashIdMode) << 24);
  EXPECT_EQ(read(0x80, 8), (Bytes{0x11, 0x11, 0x80, 0x01, 0x00, 0xC2, 0x00, 0x1E}));
  command(uint32_t(kFlashSectorErase) << 24);
  command(uint32_t(kFlashEraseStart) << 24);
  wait();
  const Bytes page = pattern(kFlashPageSize, 99);
  program(3, page);
  wait();
  EXPECT_EQ(chip->status(), kFlashProgrammed);
  Bytes got = contents();
  EXPECT_EQ(Bytes(got.begin() + 3 * 128, got.begin() + 4 * 128), page);
  // Page 3 lies at 3 * 128 = 384 in the array, and doubling the offset 3 * 64 = 192 leads there.
  // The chip is still in read-array mode from contents.
  EXPECT_EQ(read(3 * 64, 128), page);  // where this chip answers page 3
}

TEST_F(Chip, EraseClearsExactlyItsSectorOrTheChip) {
  make();
  // An erase takes two commands: this one picks the sector, the next one starts it. Any page in
  // the sector will do: page 0x85 lies at 0x4280, so all of 0x4000 to 0x7FFF is erased, not just
  // from that page on.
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
  EXPECT_EQ(contents(), Bytes(kFlashSize, 0xFF));
}

TEST_F(Chip, ProgrammingOnlyClearsBits) {
  make();
  const Bytes page = pattern(kFlashPageSize, 99);
  command(uint32_t(kFlashSectorErase) << 24);
  command(uint32_t(kFlashEraseStart) << 24);
  wait();
  // Page 3 is in the sector erased just now. Its bytes are 0xFF, and 0xFF AND new gives the new
  // data exactly.
  program(3, page);
  EXPECT_EQ(wait(), kFlashProgramBusyReads);
  EXPECT_EQ(chip->status(), kFlashProgrammed);
  // Page 0x200 was never erased: it keeps the AND of old and new. A short load leaves the rest.
  program(0x200, page);
  wait();
  program(0x201, Bytes(16, 0x00));
  wait();
  Bytes got = contents();
  EXPECT_EQ(Bytes(got.begin() + 3 * 128, got.begin() + 4 * 128), page);
  for (size_t i = 0; i < kFlashPageSize; ++i) {
    // A cleared bit stays cleared without an erase: an old 0xF0 programmed with 0x3C reads 0x30.
    EXPECT_EQ(got[0x200 * 128 + i], start[0x200 * 128 + i] & page[i]) << i;
    EXPECT_EQ(got[0x201 * 128 + i], i < 16 ? 0 : start[0x201 * 128 + i]) << i;
  }
  EXPECT_EQ(got[4 * 128], 0xFF);  // the rest of the erased sector

  // Programming needs a loaded buffer and a page that exists; bus writes outside load mode change nothing.
  command(uint32_t(kFlashProgram) << 24 | 5);
  // The program before was refused for lack of a buffer, since each program uses up the one loaded
  // for it. Loading one here leaves the page number as the only reason to refuse the next: pages
  // run from 0 to 0x3FF.
  command(uint32_t(kFlashLoadBuffer) << 24);
  command(uint32_t(kFlashProgram) << 24 | uint32_t(kFlashPages));
  command(uint32_t(kFlashReadArray) << 24);
  chip->write(0, page.data(), page.size(), trace);
  // One comparison covers all three refused steps: none of them may have changed a byte of the
  // array.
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
  EXPECT_EQ(read(0, 8), (Bytes{0, 0, 0, kFlashBusy, 0, 0, 0, kFlashBusy}));
  command(uint32_t(kFlashSectorErase) << 24 | 0x80);        // ignored
  command(uint32_t(kFlashEraseStart) << 24);
  // The eight-byte read above was already busy read number one, whatever its length, so the count
  // starts at 1.
  for (unsigned i = 1; i < kFlashEraseBusyReads; ++i) read(0, 4);
  Bytes expect = start;
  // Only sector 0 is expected to be erased. Had the command for page 0x80 been taken while the
  // chip was busy, sector 1 would be 0xFF as well.
  std::fill(expect.begin(), expect.begin() + 0x4000, 0xFF);
  EXPECT_EQ(read(0, kFlashSize), expect);  // the read-array mode holds once the erase is done
  EXPECT_NE(log.text().find("reject: flash busy, command 0x4B000080 (sector erase) ignored"), std::string::npos);
}

TEST_F(Chip, InjectedFaultsHappenOnceAndShowInTheStatus) {
  // Programming zeros clears every bit whether the byte was erased or not, so the programmed bytes
  // can be told from 0xFF at a glance.
  const Bytes page(kFlashPageSize, 0x00);
  struct Case {
    // The three numbers name the first erase, the first program or the first lost program, with 0
    // for no such fault. A failed erase or program does half its work and reports failure. A lost
    // program changes nothing yet reports success, so only reading back reveals it.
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
    // The status keeps only the latest result. A failed erase has to be checked before the program
    // below replaces it, a program fault after.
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
    EXPECT_EQ(got[0], 0xFF);
  }
}

TEST_F(Model, FlashRamCartridgeServesTheChipAtTheSaveAddressWithItsFileAndTrace) {
  TempFile save;
  unlink(save.path.c_str());
  DeviceConfig config;
  config.flashram = true;
  config.save_path = save.path;
  start(config);
  EXPECT_EQ(save.bytes(), Bytes(kFlashSize, 0xFF));  // created erased

  // The address is set before every read because a dump moves the read position on; a polling loop
  // without it would run out of the save window.
  auto read_save = [&](size_t n) {
    send(n64(n64_protocol::kSetAddress, n64_protocol::kSaveStart));
    return dump(n);
  };
  // Both halves of the command travel as two write sectors in one batch, the high word first, each
  // with its low byte first.
  auto command = [&](uint32_t c) {
    send(batch({n64(n64_protocol::kWrite, n64_protocol::kSaveStart + kFlashCommandHigh, {uint8_t(c >> 16), uint8_t(c >> 24)}),
                n64(n64_protocol::kWrite, n64_protocol::kSaveStart + kFlashCommandLow, {uint8_t(c), uint8_t(c >> 8)})}));
  };
  // One page programmed through a block-write sector, seen in the array and in the file.
  const Bytes page = pattern(kFlashPageSize, 3);
  command(uint32_t(kFlashLoadBuffer) << 24);
  send(n64(n64_protocol::kWrite, n64_protocol::kSaveStart, page));
  // 0x3FF is the last page, so the data must end up in the final 128 bytes of the array and of the
  // file.
  command(uint32_t(kFlashProgram) << 24 | 0x3FF);
  // Polls with 1024 bytes although the flag is in byte 3, since the device traces shorter reads as
  // violations.
  while (read_save(1024)[3] & kFlashBusy) {
  }
  command(uint32_t(kFlashIdMode) << 24);
  const Bytes id = read_save(1024);
  EXPECT_EQ(Bytes(id.begin(), id.begin() + 8), (Bytes{0x11, 0x11, 0x80, 0x01, 0x00, 0xC2, 0x00, 0x1E}));
  command(uint32_t(kFlashReadArray) << 24);
  Bytes expect(kFlashSize, 0xFF);
  std::copy(page.begin(), page.end(), expect.end() - 128);
  EXPECT_EQ(read_save(kFlashSize), expect);
  EXPECT_EQ(save.bytes(), expect);
  const std::string t = trace.text();
  for (const char* line : {"flash command 0xB4000000: load page buffer", "flash page buffer: 128 bytes at 0x00",
                           "flash command 0xA50003FF: program page", "flash command 0xF0000000: read array mode"})
    EXPECT_NE(t.find(line), std::string::npos) << line;
}

// The second read would run from 2048 to 4096 and so across byte 3000. It fails as a whole,
// without the short answer that fail_after gives, and afterwards reads and check() work again.
TEST_F(Model, AReadFailsOnceAfterTheGivenByteAndTheNextIsServed) {
  DeviceConfig config;
  config.fail_once_after = 3000;
  start(config);
  EXPECT_EQ(dump(2048).size(), 2048u);
  Bytes out(2048);
  EXPECT_EQ(device.read(VolumeFile::kDump, 0, out.data(), 2048), -EIO);
  EXPECT_EQ(dump(2048).size(), 2048u);
  EXPECT_EQ(device.check(), 0);
}

// --- the command line ---

TEST(Options, ParsesTheDocumentedOptions) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options({"-f", "--demo", "--label", "L", "--version-label", "V", "--serial", "0123456789abcdef",
                             "--rate", "1000000", "--fail-after", "0x100", "--trace", "t", "--save", "s", "--mirror", "--flaky", "/mnt/Z64"},
                            o, error))
      << error;
  EXPECT_TRUE(o.foreground);
  EXPECT_TRUE(o.device.inserted);
  EXPECT_TRUE(o.device.mirror);
  EXPECT_TRUE(o.device.flaky);
  EXPECT_EQ(o.device.rom.size(), 16u << 20);
  EXPECT_EQ(o.device.label, "L");
  EXPECT_EQ(o.device.version_label, "V");
  // Each pair of hex digits makes one byte, in the order written.
  EXPECT_EQ(o.device.serial, (Serial{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}));
  EXPECT_EQ(o.rate, 1000000u);
  // Numbers may be given in hex with an 0x prefix.
  EXPECT_EQ(o.device.fail_after, 0x100u);
  EXPECT_EQ(o.device.trace_path, "t");
  EXPECT_EQ(o.device.save_path, "s");
  EXPECT_EQ(o.mountpoint, "/mnt/Z64");
}

TEST(Options, RejectsBadCommandLines) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "no mount point given"},
      {{"--rom"}, "--rom needs a value"},
      {{"--serial", "0123", "m"}, "--serial wants 16 hex digits, not 0123"},
      {{"--serial", "0123456789abcdeg", "m"}, "--serial wants 16 hex digits, not 0123456789abcdeg"},
      {{"--rate", "0", "m"}, "--rate wants a positive number, not 0"},
      {{"--rate", "-5", "m"}, "--rate wants a positive number, not -5"},
      {{"--fail-after", "12x", "m"}, "--fail-after wants a positive number, not 12x"},
      {{"--restart-ms", "3600001", "m"}, "--restart-ms wants a number, not 3600001"},
      {{"--demo", "--no-cart", "m"}, "--rom, --demo and --no-cart exclude one another"},
      {{"--rom", "/nonexistent.z64", "m"}, ""},  // the loader's message
      {{"--bogus", "m"}, "unknown option --bogus"},
      {{"-x", "m"}, "unknown option -x"},
      {{"a", "b"}, "more than one mount point: b"},
      {{"a", "--", "b"}, "more than one mount point: b"},
  };
  // Each case gets new Options, so a mount point or cartridge left from one cannot cause the next
  // one's error. An empty expected message asks only for some error text, as that wording comes
  // from the ROM loader.
  for (const auto& [args, message] : cases) {
    Options o;
    std::string error;
    EXPECT_FALSE(parse_options(args, o, error)) << (args.empty() ? "(none)" : args[0]);
    EXPECT_FALSE(error.empty());
    if (!message.empty()) {
      EXPECT_EQ(error, message);
    }
  }
}

// Options may follow the mount point, and the image is read once --system is known, wherever it stands.
TEST(Options, OrderDoesNotMatter) {
  TempFile image;
  const Bytes bytes = {0x37, 0x80, 0x40, 0x12};  // would be taken as a byte-swapped N64 image
  // The stream is a temporary and closes at the end of this statement, so the bytes are in the
  // file before parse_options opens it.
  std::ofstream(image.path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options({"mnt", "--rom", image.path, "-f", "--system", "gb"}, o, error)) << error;
  EXPECT_EQ(o.mountpoint, "mnt");
  EXPECT_TRUE(o.foreground);
  EXPECT_EQ(o.device.rom, bytes);
}

TEST(FlashOptions, ChipFaultsAndTheOneFailingRead) {
  Options o;
  std::string error;
  ASSERT_TRUE(parse_options({"m", "--flash-chip", "MN63F81", "--flash-fault", "erase:2", "--flash-fault",
                             "lose-program:0x10", "--fail-once-after", "4096", "--flaky-save", "2"},
                            o, error))
      << error;
  // Choosing a chip is enough to get a FlashRAM cartridge; --flashram itself was not given. The
  // addressing option below does the same.
  EXPECT_TRUE(o.device.flashram);
  EXPECT_EQ(o.device.flash_id, kFlashIdMN63F81);
  EXPECT_EQ(o.device.flash_faults.fail_erase, 2u);
  // Two --flash-fault options add up, each setting its own counter; a kind that was not named
  // stays 0, which means no fault.
  EXPECT_EQ(o.device.flash_faults.fail_program, 0u);
  EXPECT_EQ(o.device.flash_faults.lose_program, 16u);
  EXPECT_EQ(o.device.fail_once_after, 4096u);
  EXPECT_EQ(o.device.flaky_save, 2u);
  Options plain;
  ASSERT_TRUE(parse_options({"m", "--flashram"}, plain, error)) << error;
  EXPECT_EQ(plain.device.flash_id, kFlashId29L1100);
  EXPECT_EQ(plain.device.flash_addressing, FlashAddressing::kLinear);
  Options halved;
  ASSERT_TRUE(parse_options({"m", "--flash-addressing", "halved"}, halved, error)) << error;
  EXPECT_TRUE(halved.device.flashram);
  EXPECT_EQ(halved.device.flash_addressing, FlashAddressing::kHalved);

  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--flash-chip", "29F010", "m"}, "--flash-chip wants 29L1100 or MN63F81, not 29F010"},
      {{"--flash-fault", "erase", "m"}, "--flash-fault wants erase:N, program:N or lose-program:N, not erase"},
      {{"--flash-fault", "erase:0", "m"}, "--flash-fault wants erase:N, program:N or lose-program:N, not erase:0"},
      {{"--flash-fault", "burn:3", "m"}, "--flash-fault wants erase:N, program:N or lose-program:N, not burn:3"},
      {{"--fail-once-after", "0", "m"}, "--fail-once-after wants a positive number, not 0"},
      {{"--flaky-save", "0", "m"}, "--flaky-save wants a positive number, not 0"},
      {{"--flash-addressing", "doubled", "m"}, "--flash-addressing wants linear or halved, not doubled"},
  };
  for (const auto& [args, message] : bad) {
    Options rejected;
    EXPECT_FALSE(parse_options(args, rejected, error));
    // The error string is shared by all cases and not cleared between them, so each failed parse
    // has to replace the text of the one before.
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace z64sim
