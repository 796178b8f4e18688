// The firmware package the update installs: its label, the image enciphered for the device
// and the CRC the device reports for each bank once that bank holds the image.
#pragma once

constexpr int kFwBanks = 21;
constexpr int kFwBankSize = 1024;
constexpr int kFwImageSize = kFwBanks * kFwBankSize;
constexpr int kFwBase = 0x8004000;  // flash address of bank 0
constexpr int kFwLabelChars = 15;   // "KRM_PCB02_FW303": 14 to match, the 15th the revision

struct FirmwarePackage {
  char label[kFwLabelChars + 1];
  unsigned char image[kFwImageSize];  // bank n at n * 1024
  unsigned short bank_crc[kFwBanks];
};

extern const FirmwarePackage new_fw_ver;
