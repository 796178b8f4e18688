// The dumper's firmware model: flash banks, enciphered writes, boot choice and restarts.
#include "firmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "firmware_format.h"
#include "firmware_package.h"

namespace z64sim {
namespace {

using Bytes = std::vector<uint8_t>;
// Eight bytes, the length after which the cipher key repeats.
const Firmware::Serial kSerial = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
const uint8_t kChooseBootloader[4] = {0, 1, 0, 0};
const uint8_t kChooseFirmware[4] = {0, 0, 0, 0};

// The number is not checked: bank_address(fw::kBanks) is the first address past the flash, which
// the refusal test uses.
uint32_t bank_address(int n) { return fw::kBase + uint32_t(n) * fw::kBankSize; }

// Writes a bank as the host does: pieces of 472 bytes.
void write_bank(Firmware& f, int n, const uint8_t* bank, bool enciphered, Trace& trace) {
  // 472 is 59 * 8, so full pieces are whole cipher blocks and each piece starts on a block
  // boundary. The last one may be shorter. A failed assertion leaves only this helper, not the
  // calling test.
  for (int at = 0; at < fw::kBankSize; at += 472) {
    int count = std::min(472, fw::kBankSize - at);
    ASSERT_TRUE(f.write(bank_address(n) + uint32_t(at), bank + at, size_t(count), enciphered, trace));
  }
}

std::string label_of(const Firmware& f) { return reinterpret_cast<const char*>(f.label().data()); }

// A refused request marks the test as failed and gives 0.
uint16_t crc_of(Firmware& f, int n, Trace& trace) {
  uint16_t crc = 0;
  EXPECT_TRUE(f.crc(bank_address(n), crc, trace));
  return crc;
}

class FirmwareModel : public ::testing::Test {
 protected:
  FirmwareConfig config(bool bootloader) {
    FirmwareConfig c;
    c.bootloader = bootloader;
    c.restart_ms = 0;  // back at the next access
    return c;
  }
  // Restarts and lets the device come back.
  void restart(Firmware& f) {
    // With a restart time of 0 the device returns at the next access. The query below is that
    // access, so it completes the restart as well as checking it.
    f.restart(trace);
    EXPECT_FALSE(f.away(trace));
  }
  Trace trace;
};

TEST_F(FirmwareModel, EncipheredBankFromThePackageVerifies) {
  Firmware f(config(true), "KRM_PCB02_FW302", kSerial);
  for (int n : {0, 20}) {
    SCOPED_TRACE(n);
    // The sum must differ beforehand; otherwise the match after writing would prove nothing.
    EXPECT_NE(crc_of(f, n, trace), new_fw_ver.bank_crc[n]);
    // The host combines the stored image with the serial number by image offset.
    Bytes bank(new_fw_ver.image + n * kFwBankSize, new_fw_ver.image + (n + 1) * kFwBankSize);
    // The key position follows the offset in the whole image, not in the bank: byte i of bank 20
    // uses serial byte (20 * kFwBankSize + i) % 8.
    for (int i = 0; i < kFwBankSize; ++i) bank[i] ^= kSerial[(n * kFwBankSize + i) % 8];
    ASSERT_TRUE(f.erase(bank_address(n), trace));
    write_bank(f, n, bank.data(), true, trace);
    EXPECT_EQ(crc_of(f, n, trace), new_fw_ver.bank_crc[n]);
  }
}

TEST_F(FirmwareModel, UnerasedBankComesOutGarbled) {
  Firmware f(config(true), "KRM_PCB02_FW302", kSerial);
  Bytes image(fw::kImageSize);
  fw::build_plain_firmware("KRM_PCB02_FW303", image.data());
  // Written over a bank that was not erased, the right data gives a wrong checksum. The same write
  // after the erase below gives the right one, so only the erase makes the difference.
  write_bank(f, 5, image.data() + 5 * fw::kBankSize, false, trace);
  EXPECT_NE(crc_of(f, 5, trace), new_fw_ver.bank_crc[5]);
  ASSERT_TRUE(f.erase(bank_address(5), trace));
  write_bank(f, 5, image.data() + 5 * fw::kBankSize, false, trace);
  EXPECT_EQ(crc_of(f, 5, trace), new_fw_ver.bank_crc[5]);
}

TEST_F(FirmwareModel, RestartComesUpInTheFlashedFirmwareOnlyWhenEveryBankIsGood) {
  Firmware f(config(false), "KRM_PCB02_FW302", kSerial);
  EXPECT_EQ(label_of(f), "KRM_PCB02_FW302");
  EXPECT_FALSE(f.erase(bank_address(3), trace)) << "the normal firmware does not flash";
  // The choice is recorded at once but takes effect only at the restart, after which erasing is
  // allowed.
  f.choose_boot(kChooseBootloader, trace);
  EXPECT_TRUE(f.bootloader_chosen());
  restart(f);
  EXPECT_EQ(label_of(f), "BOOT_KR2M310_SIM");

  Bytes image(fw::kImageSize);
  fw::build_plain_firmware("KRM_PCB02_FW303", image.data());
  // One bad bank is enough: although the normal firmware is chosen next, the restart stays in the
  // bootloader.
  ASSERT_TRUE(f.erase(bank_address(3), trace));
  f.choose_boot(kChooseFirmware, trace);
  restart(f);
  EXPECT_TRUE(f.in_bootloader()) << "bank 3 is erased";

  for (int n = 0; n < fw::kBanks; ++n) {
    ASSERT_TRUE(f.erase(bank_address(n), trace));
    write_bank(f, n, image.data() + n * fw::kBankSize, false, trace);
  }
  // No new choice is needed, because the one made before the failed start still holds. Now that
  // all banks are good it leads to the new firmware, and the label changes from FW302 to FW303.
  restart(f);
  EXPECT_FALSE(f.in_bootloader());
  EXPECT_EQ(label_of(f), "KRM_PCB02_FW303");
}

TEST_F(FirmwareModel, RefusesWhatNoHostSends) {
  // Starts in the bootloader, where flashing is allowed, so each refusal below is due to the
  // address or length and not to the mode.
  Firmware f(config(true), "KRM_PCB02_FW302", kSerial);
  uint8_t data[16] = {};
  uint16_t crc = 0;
  EXPECT_FALSE(f.erase(bank_address(0) + 8, trace)) << "not a bank's start";
  EXPECT_FALSE(f.erase(bank_address(fw::kBanks), trace)) << "past the flash";
  EXPECT_FALSE(f.crc(fw::kBase - fw::kBankSize, crc, trace));
  EXPECT_FALSE(f.write(bank_address(0), data, 12, true, trace)) << "not whole cipher blocks";
  // The length is a whole block, but the address is 4 bytes off a block boundary.
  EXPECT_FALSE(f.write(bank_address(0) + 4, data, 8, true, trace));
  // The start is valid, but only 8 of the 16 bytes would fit.
  EXPECT_FALSE(f.write(bank_address(fw::kBanks) - 8, data, 16, true, trace)) << "runs past the flash";
  EXPECT_FALSE(f.write(bank_address(0), data, 0, true, trace));
}

TEST_F(FirmwareModel, VolumeIsAwayForTheRestartTime) {
  FirmwareConfig c = config(false);
  // A minute is far longer than the test takes, so the device is still away when asked right after
  // the restart.
  c.restart_ms = 60000;
  Firmware f(c, "KRM_PCB02_FW302", kSerial);
  EXPECT_FALSE(f.away(trace));
  f.restart(trace);
  EXPECT_TRUE(f.away(trace));
}

}  // namespace
}  // namespace z64sim
