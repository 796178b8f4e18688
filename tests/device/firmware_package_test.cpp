// The carried firmware package fits the simulated device: deciphered with the device's key,
// every bank verifies, bank 0 carries the package's label and the CRC table is what the
// device will report.
#include "firmware_package.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blowfish.h"
#include "firmware_format.h"

TEST(FirmwarePackage, DecipheredImageMatchesLabelAndBankCrcs) {
  EXPECT_STREQ(new_fw_ver.label, "KRM_PCB02_FW303");
  std::vector<unsigned char> image(new_fw_ver.image, new_fw_ver.image + kFwImageSize);
  BLOWFISH_CTX device;
  unsigned char key[sizeof fw::kFactoryKey];
  memcpy(key, fw::kFactoryKey, sizeof key);
  Blowfish_Init(&device, key, sizeof key);
  bf_decrypt_blocks(&device, image.data(), kFwImageSize);
  for (int n = 0; n < kFwBanks; ++n) {
    const unsigned char* bank = image.data() + n * kFwBankSize;
    EXPECT_TRUE(fw::bank_good(bank, n)) << n;
    EXPECT_EQ(fw::bank_crc(bank), new_fw_ver.bank_crc[n]) << n;
  }
  EXPECT_EQ(memcmp(image.data() + fw::kLabelAt, new_fw_ver.label, sizeof new_fw_ver.label), 0);
  // The stored bytes are enciphered: the plain tag does not show.
  EXPECT_NE(memcmp(new_fw_ver.image, fw::kTag, 3), 0);
}
