// System commands: the sectors they send and how they take the device's answers.
#include "sys_cmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "byte_order.h"
#include "sector.h"
#include "temp_root.h"
#include "usb.h"

namespace {
using Bytes = std::vector<unsigned char>;

// A plain directory standing in for the device volume: it shows what was sent, and the test
// puts the answers into its V-DRIVER.DMP.
class Volume {
 public:
  // A fatal assertion returns from its function, which a constructor does not allow. The result is
  // kept in found for SetUp to assert.
  Volume() {
    root.add_volume("Z64");
    found = usb_open_port("c:");
  }
  void put_dmp(unsigned offset, const Bytes& bytes) {
    // Opened for reading and writing, the file keeps its other bytes; for writing alone it would
    // be emptied. So an answer put at 0 leaves the label at 0x2000 in place. The file must already
    // exist.
    std::fstream f(root.file("Z64", "V-DRIVER.DMP"), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(offset);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void remove_dmp() { std::filesystem::remove(root.file("Z64", "V-DRIVER.DMP")); }
  Bytes last_batch() const { return root.read("Z64", "CMD.CMD"); }
  // Without this, a command that sends nothing would leave the sector of the one before it to be
  // read as its own.
  void forget_batch() { std::filesystem::remove(root.file("Z64", "CMD.CMD")); }

  TempRoot root;
  bool found = false;
};

class SysCmd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(vol.found); }

  // The single sector of the last batch, checked for group and operation.
  Bytes sent_sector(uint8_t op) {
    Bytes b = vol.last_batch();
    EXPECT_EQ(b.size(), sector::kSize);
    if (b.size() != sector::kSize) return Bytes(sector::kSize, 0);
    EXPECT_EQ(b[sector::kGroup], sys::kGroup);
    EXPECT_EQ(b[sector::kOp], op);
    return b;
  }

  Volume vol;
};

// Arguments bytes 3.. of the sector; every other argument byte must be zero.
void expect_args(const Bytes& s, const Bytes& args) {
  for (unsigned i = sector::kArgs; i < sector::kArgsEnd; ++i) {
    unsigned k = i - sector::kArgs;
    ASSERT_EQ(s[i], k < args.size() ? args[k] : 0) << "byte " << i;
  }
}

TEST_F(SysCmd, EachCommandSendsItsSector) {
  unsigned char buf[20];
  unsigned short crc = 0;
  unsigned char boot[] = {'B', 'O', 'O', 'T'};
  unsigned char ext[] = {1, 2, 3};
  // Addresses travel low byte first: 0x8004400 becomes 00 44 00 08. The loader flag of
  // f_set_boot_device is the second argument byte, and booting to firmware sends only zeros.
  struct Case {
    const char* name;
    std::function<void()> call;
    uint8_t op;
    Bytes args;
  } cases[] = {
      {"serial", [&] { sys_get_serial_number(buf, 8); }, 0x04, {}},
      {"get boot", [&] { sys_get_bootdevice(buf, 4); }, 0x06, {}},
      {"f_get_boot", [&] { f_get_boot_device(); }, 0x06, {}},
      {"set boot", [&] { sys_set_bootdevice(boot, 4); }, 0x07, {'B', 'O', 'O', 'T'}},
      {"boot to loader", [&] { f_set_boot_device(true); }, 0x07, {0, 1}},
      {"boot to firmware", [&] { f_set_boot_device(false); }, 0x07, {}},
      {"get ext", [&] { sys_get_external_version(buf, 8); }, 0x08, {}},
      {"set ext", [&] { sys_set_external_version(ext, 3); }, 0x09, {1, 2, 3}},
      {"init", [&] { sys_init_sys(); }, 0x0A, {}},
      {"erase", [&] { sys_erase_fw(0x8004400); }, 0xE0, {0x00, 0x44, 0x00, 0x08}},
      {"crc", [&] { sys_read_fw_crc(0x8009000, &crc); }, 0xE2, {0x00, 0x90, 0x00, 0x08}},
      {"reset", [&] { sys_reset_sys(); }, 0xFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vol.forget_batch();
    c.call();
    expect_args(sent_sector(c.op), c.args);
  }
}

TEST_F(SysCmd, AnswersComeFromTheAnswerAreaAndTheLabel) {
  vol.put_dmp(0, {0xC3, 0x31, 7, 7, 7, 7, 7, 7});
  vol.put_dmp(0x2000, {'K', 'R', 'M'});
  unsigned char serial[8] = {};
  EXPECT_TRUE(sys_get_serial_number(serial, 8));
  EXPECT_EQ(Bytes(serial, serial + 8), (Bytes{0xC3, 0x31, 7, 7, 7, 7, 7, 7}));
  unsigned short crc = 0;
  EXPECT_TRUE(sys_read_fw_crc(0x8004000, &crc));
  EXPECT_EQ(crc, 0x31C3) << "low byte first";
  unsigned char label[sys::kLabelSize] = {};
  vol.forget_batch();
  EXPECT_TRUE(sys_get_internal_version(label, sizeof label));
  EXPECT_EQ(memcmp(label, "KRM", 3), 0);
  EXPECT_TRUE(vol.last_batch().empty()) << "the label needs no command";
  EXPECT_TRUE(f_get_boot_device()) << "answer byte 0 is nonzero";
  // Only byte 0 changes; 0x31 and the sevens behind it stay. The answer turning false shows that
  // the later bytes do not count.
  vol.put_dmp(0, {0});
  EXPECT_FALSE(f_get_boot_device());
}

TEST_F(SysCmd, FailedTransfersLeaveTheCallersValues) {
  unsigned short crc = 0x1234;
  unsigned char serial[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // An earlier answer sits in the shared scratch buffer; a failed read must not hand it over.
  vol.put_dmp(0, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x11, 0x22});
  unsigned char earlier[8];
  // Fills the scratch buffer with a good answer. A short read that fails copies those bytes to its
  // destination, so the commands have to check the count before passing anything on.
  ASSERT_TRUE(sys_get_bootdevice(earlier, 8));
  // The answer cannot be read: the command went out, the value stays.
  vol.remove_dmp();
  EXPECT_FALSE(sys_read_fw_crc(0x8004000, &crc));
  EXPECT_EQ(crc, 0x1234);
  EXPECT_FALSE(sys_get_serial_number(serial, 8));
  EXPECT_EQ(serial[0], 9);
  unsigned char label[20] = {};
  EXPECT_FALSE(sys_get_internal_version(label, 20));
  EXPECT_EQ(label[0], 0);
  EXPECT_FALSE(f_get_boot_device());
  // The command cannot be written: nothing is read either.
  strcpy(g_szDriver, "/nonexistent/Z64");
  EXPECT_FALSE(sys_read_fw_crc(0x8004000, &crc));
  EXPECT_EQ(crc, 0x1234);
  EXPECT_FALSE(sys_get_serial_number(serial, 8));
  EXPECT_EQ(f_set_boot_device(true), 0u);
  EXPECT_FALSE(sys_init_sys());
}

// Arguments fill bytes 3 to 509 of a sector, 507 in all, as the last two hold the CRC. 508 is thus
// the first length too long, and 507 must still go out.
TEST_F(SysCmd, ArgumentLengthsOutsideOneSectorSendNothing) {
  unsigned char big[508] = {};
  for (int length : {-1, 508}) {
    vol.forget_batch();
    EXPECT_FALSE(sys_set_external_version(big, length)) << length;
    EXPECT_FALSE(sys_set_bootdevice(big, length)) << length;
    EXPECT_TRUE(vol.last_batch().empty());
  }
  unsigned char out[4] = {1, 2, 3, 4};
  // A negative answer length is refused with the caller's buffer untouched.
  EXPECT_FALSE(sys_get_serial_number(out, -4));
  EXPECT_EQ(out[0], 1);
  EXPECT_TRUE(sys_set_bootdevice(big, 507));
}

TEST_F(SysCmd, FirmwareWritesGoAsPiecesOf472InOneBatch) {
  Bytes data(1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 13 + 1);
  const Bytes original = data;
  struct Case {
    int length;
    std::vector<unsigned> counts;
  } cases[] = {{944, {472, 472}}, {945, {472, 472, 1}}, {1024, {472, 472, 80}}, {1, {1}}};
  const int base = 0x8004000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ASSERT_TRUE(sys_write_fw_crypt(base, data.data(), c.length));
    Bytes b = vol.last_batch();
    ASSERT_EQ(b.size(), c.counts.size() * sector::kSize);
    for (size_t k = 0; k < c.counts.size(); ++k) {
      const unsigned char* s = b.data() + k * sector::kSize;
      unsigned n = c.counts[k];
      EXPECT_EQ(s[sector::kMarker], 'Z');
      EXPECT_EQ(s[sector::kOp], 0xE4);
      EXPECT_EQ(bytes::get_le32(s + 3), uint32_t(base + 472 * k));
      EXPECT_EQ(bytes::get_le16(s + 7), n);
      EXPECT_EQ(s[9] | s[10] | s[11], 0);
      EXPECT_EQ(memcmp(s + 12, original.data() + 472 * k, n), 0);
      for (unsigned i = 12 + n; i < sector::kArgsEnd; ++i) ASSERT_EQ(s[i], 0) << "byte " << i;
    }
  }
  EXPECT_EQ(data, original) << "the caller's data is not changed";

  ASSERT_TRUE(sys_write_fw_normal(base, data.data(), 8));
  EXPECT_EQ(vol.last_batch()[sector::kOp], 0xE3);

  // Nothing to write: an empty batch, reported as nothing written.
  EXPECT_FALSE(sys_write_fw_crypt(base, data.data(), 0));
  EXPECT_TRUE(vol.last_batch().empty());
}

TEST_F(SysCmd, BootloaderEntryAndExitFollowTheBootAnswer) {
  vol.put_dmp(0, {'B', 'O', 'O', 'T'});
  EXPECT_TRUE(sys_enter_bootloader());
  // The last sector sent is the boot query, not the command that sets the boot device: the result
  // rests on what the device answers, here BOOT.
  EXPECT_EQ(vol.last_batch()[sector::kOp], 0x06);
  // The answer never turns to "0": the exit is asked for and not confirmed.
  EXPECT_FALSE(sys_exit_bootloader());
  // The text digit '0' means the bootloader has been left, so the exit is confirmed and an entry
  // is not.
  vol.put_dmp(0, {'0', 0, 0, 0});
  EXPECT_TRUE(sys_exit_bootloader());
  EXPECT_FALSE(sys_enter_bootloader());
  // An answer starting with 0xFF counts as outside the bootloader too. The batch is forgotten
  // first, so the query seen below comes from this call.
  vol.put_dmp(0, {0xFF});
  vol.forget_batch();
  EXPECT_TRUE(sys_exit_bootloader());
  EXPECT_EQ(vol.last_batch()[sector::kOp], 0x06);
  // With no readable answer neither state can be confirmed, so entry and exit both report failure.
  vol.remove_dmp();
  EXPECT_FALSE(sys_enter_bootloader());
  EXPECT_FALSE(sys_exit_bootloader());
}
}  // namespace
