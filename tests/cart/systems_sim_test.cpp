// The Game Boy, Game Boy Advance, Super Famicom and Famicom bus operations against a mounted z64sim
// holding a cartridge of that system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "blowfish.h"
#include "cart_systems.h"
#include "fc_bus.h"
#include "gb_bus.h"
#include "gba_bus.h"
#include "sfc_bus.h"
#include "sim_fixture.h"
#include "slots.h"
#include "sys_cmd.h"
#include "usb.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Drives each system's bus operations through a mounted simulator and checks the bytes that come
// back, the returned counts and, for some writes, the simulator's trace. Each test calls start()
// first, which writes the image, mounts the volume and opens the port. It then calls the system's
// init function before using the p_ pointers. Enciphered flash writes also need key_from_device()
// beforehand. TearDown() stops the simulator and removes the files.
Bytes pattern(size_t length, unsigned salt) {
  Bytes b(length);
  // 13 and 251 share no factor, so the values repeat only every 251 bytes. Data from a wrong
  // power-of-two offset therefore differs, e.g. 0x400 further on every value is shifted by 9
  // modulo 251.
  for (size_t i = 0; i < length; ++i) b[i] = uint8_t((i * 13 + salt) % 251);  // never 0xFF
  return b;
}

Bytes slice(const Bytes& v, size_t at, size_t n) { return Bytes(v.begin() + long(at), v.begin() + long(at + n)); }

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A cartridge image written to a temporary file and a volume serving it as the given system.
class SystemSim : public ::testing::Test {
 protected:
  void start(const std::string& system, const Bytes& image) {
    Z64_REQUIRE_SIM();
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char dir[] = "/tmp/z64imgXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // The temporary stream closes at the end of this statement, so the image is complete on disk
    // before the simulator opens it.
    std::ofstream(dir_ + "/cart.bin", std::ios::binary).write(reinterpret_cast<const char*>(image.data()), long(image.size()));
    ASSERT_TRUE(sim_.start({"--system", system, "--rom", dir_ + "/cart.bin", "--trace", dir_ + "/trace.txt"}))
        << sim_.error();
    ASSERT_TRUE(usb_open_port("c:"));
  }
  void TearDown() override {
    // The simulator is stopped before its image and trace files are removed. rmdir needs an empty
    // directory, so both files go first.
    sim_.stop();
    // Empty when start() was skipped or failed before it had a directory, which leaves nothing to
    // remove.
    if (dir_.empty()) return;
    unlink((dir_ + "/cart.bin").c_str());
    unlink((dir_ + "/trace.txt").c_str());
    rmdir(dir_.c_str());
  }
  // Keys the cipher with the device's serial number, as the flash job does.
  static void key_from_device() {
    unsigned char key[16] = {};
    sys_get_serial_number(key, 16);
    bf_init(key);
  }
  std::string trace() const { return read_text(dir_ + "/trace.txt"); }

  z64test::SimVolume sim_;
  std::string dir_;
};

TEST_F(SystemSim, GameBoyFlashIsErasedAndProgrammedThroughTheCipher) {
  Bytes image = pattern(0x8000, 1);
  start("gb", image);
  // A skip or fatal failure inside start() returns only from start(), so each test has to check
  // and leave by itself.
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_EQ(f_gb_init(), 512);
  Bytes got(1024);
  ASSERT_EQ(p_gb_cpu_read(0x100, got.data(), 1024), 1024);
  EXPECT_EQ(got, slice(image, 0x100, 1024));

  // The usual flash unlock pair is given twice, with 0x80 and then 0x10 to erase the whole chip.
  // Programming flash only clears bits, so the erase must come before the flash call below.
  int addresses[] = {0x555, 0x2AA, 0x555, 0x555, 0x2AA, 0x555};
  int values[] = {0xAA, 0x55, 0x80, 0xAA, 0x55, 0x10};
  ASSERT_EQ(p_gb_cpu_write(addresses, values, 6), 6 * 512);
  ASSERT_EQ(p_gb_cpu_read(0, got.data(), 1024), 1024);
  EXPECT_EQ(got, Bytes(1024, 0xFF));

  // 963 bytes: the last chunk of 3 bytes travels as a padded block and still lands intact.
  key_from_device();
  Bytes data = pattern(963, 7);
  ASSERT_EQ(p_gb_cpu_flash(0, data.data(), 963), 3 * 512);
  ASSERT_EQ(p_gb_cpu_read(0, got.data(), 1024), 1024);
  EXPECT_EQ(slice(got, 0, 963), data);
  EXPECT_EQ(slice(got, 963, 61), Bytes(61, 0xFF));
  // The first two commands carry 960 = 0x3C0 bytes, so the third starts there with the 3 bytes
  // left.
  EXPECT_NE(trace().find("gb flash 29f address=0x03C0 length=3"), std::string::npos);
}

TEST_F(SystemSim, GameBoyAdvanceRomAndSaveMemory) {
  Bytes image = pattern(0x10000, 2);
  start("gba", image);
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_EQ(f_gba_init(), 512);
  Bytes got(2048);
  ASSERT_EQ(p_gba_cpu_read(0x1234, got.data(), 2048), 2048);
  EXPECT_EQ(got, slice(image, 0x1234, 2048));

  Bytes save = pattern(600, 3);
  // The write returns 512 for each command sent, while the read below returns the 600 bytes asked
  // for.
  ASSERT_EQ(p_gba_save_write(0x100, save.data(), 600), 3 * 512);
  Bytes back(600);
  EXPECT_EQ(p_gba_save_read(0x100, back.data(), 600), 600);
  EXPECT_EQ(back, save);

  // The 8 KB EEPROM block beyond the caller's 1000 bytes reads back erased.
  f_gba_save_cfg(kGbaSaveEep8k);
  Bytes eeprom = pattern(1000, 4);
  EXPECT_EQ(p_gba_save_write(0x2000, eeprom.data(), 1000), 1000);
  Bytes block(1024);
  p_gba_save_read(0x2000, block.data(), 1024);
  EXPECT_EQ(slice(block, 0, 1000), eeprom);
  EXPECT_EQ(slice(block, 1000, 24), Bytes(24, 0xFF));
}

TEST_F(SystemSim, SuperFamicomReadsFollowTheSelectedHalf) {
  // 12 KB mirrored over the bus: the upper half starts at image offset 0x800000 % 0x3000 = 0x2000.
  Bytes image = pattern(0x3000, 5);
  start("sfc", image);
  if (IsSkipped() || HasFatalFailure()) return;
  // The remembered half outlives a simulator. A value left by an earlier test could suppress the
  // select that this new volume needs.
  sfc_hi_state = kSfcHalfNone;
  ASSERT_EQ(f_sfc_init(), 512);
  Bytes got(1024);
  ASSERT_EQ(p_sfc_read(0x000010, got.data(), 1024), 1024);
  EXPECT_EQ(got, slice(image, 0x10, 1024));
  ASSERT_EQ(p_sfc_read(0x800010, got.data(), 1024), 1024);
  EXPECT_EQ(got, slice(image, 0x2010, 1024));
  // Going back to the lower half must select again; a missed select would return image offset
  // 0x2400 instead of 0x400.
  ASSERT_EQ(p_sfc_read(0x000400, got.data(), 1024), 1024);
  EXPECT_EQ(got, slice(image, 0x400, 1024));
  unsigned char byte = 0x5A;
  int address = 0x7E0001;
  ASSERT_EQ(p_sfc_write(&address, &byte, 1), 512);
  EXPECT_NE(trace().find("sfc write byte address=0x7E0001 value=0x5A"), std::string::npos);
}

TEST_F(SystemSim, FamicomReadsAndEncipheredFlashHeads) {
  Bytes image = pattern(0x8000, 6);
  start("fc", image);
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_EQ(f_fc_init(), 512);
  Bytes got(1024);
  ASSERT_EQ(p_nes_ppu_read(0x4000, got.data(), 1024), 1024);
  EXPECT_EQ(got, slice(image, 0x4000, 1024));

  key_from_device();
  unsigned char data[3] = {0x12, 0x34, 0x56};
  ASSERT_EQ(p_nes_prg_flash(0x8000, data, 3), 512);
  EXPECT_NE(trace().find("fc prg flash address=0x8000 length=3 head=123456FFFFFFFFFF"), std::string::npos);
}

// Every row of the system table: the host's init goes out in the row's group and reaches the
// simulator's unit of the row's name.
struct HostRow {
  const char* name;
  uint8_t group;
  int (*init)();
};
#define Z64_HOST_ROW(name, group, host_init, sim_unit) HostRow{name, group, host_init},
const HostRow kHostRows[] = {Z64_CART_SYSTEMS(Z64_HOST_ROW)};
#undef Z64_HOST_ROW

class SystemRow : public SystemSim, public ::testing::WithParamInterface<HostRow> {};

TEST_P(SystemRow, InitReachesTheUnitOfItsSystem) {
  const HostRow& row = GetParam();
  start(row.name, pattern(0x1000, 8));
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_EQ(row.init(), 512);
  char sector[40];
  snprintf(sector, sizeof sector, "cmd group=0x%02X op=0x01", row.group);
  EXPECT_NE(trace().find(sector), std::string::npos) << trace();
  EXPECT_NE(trace().find(std::string(row.name) + " init"), std::string::npos) << trace();
}

INSTANTIATE_TEST_SUITE_P(Rows, SystemRow, ::testing::ValuesIn(kHostRows),
                         [](const ::testing::TestParamInfo<HostRow>& p) { return std::string(p.param.name); });
}  // namespace
