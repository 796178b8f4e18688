// The simulated dumper's firmware as it lies in flash, and how the device deciphers what the
// host writes. Only the device (z64sim) and the package generator know this; the program
// carries the enciphered package and never looks inside it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "crc16.h"

namespace fw {
constexpr int kBanks = 21;
constexpr int kBankSize = 1024;
constexpr int kImageSize = kBanks * kBankSize;
constexpr uint32_t kBase = 0x8004000;  // flash address of bank 0

// Plain bank layout: a tag naming the bank, the firmware label in bank 0, filler, and a
// check the device uses to tell a good bank from an erased or garbled one.
constexpr int kTagAt = 0;  // "KFW" and the bank number
constexpr char kTag[] = "KFW";
constexpr int kLabelAt = 4;  // bank 0 only: the label the normal firmware shows at 0x2000
constexpr int kLabelSize = 20;
// Fletcher-16 sum of bytes 0..1021, low byte first: independent of the CRC the device reports.
constexpr int kCheckAt = kBankSize - 2;
constexpr uint8_t kErased = 0xFF;

// The device's factory key: data of the enciphered write (operation 0xE4) is, once the
// serial number XOR is undone, Blowfish-enciphered with it in the 8-byte block layout of bf_crypt_data.
constexpr unsigned char kFactoryKey[8] = {0x4B, 0x52, 0x32, 0x4D, 0x9E, 0x17, 0xC4, 0x60};

// CRC-16/XMODEM over every byte.
inline uint16_t crc16(const uint8_t* p, int n) {
  uint16_t r = 0;
  for (int i = 0; i < n; ++i) r = uint16_t(r << 8) ^ crc16_tab[((r >> 8) ^ p[i]) & 0xFF];
  return r;
}

inline uint16_t fletcher16(const uint8_t* p, int n) {
  unsigned a = 0, b = 0;
  for (int i = 0; i < n; ++i) {
    a = (a + p[i]) % 255;
    b = (b + a) % 255;
  }
  return uint16_t(b << 8 | a);
}

// What the device reports for a bank (operation 0xE2): the CRC of its 1024 flashed bytes.
inline uint16_t bank_crc(const uint8_t* bank) { return crc16(bank, kBankSize); }

inline bool bank_good(const uint8_t* bank, int n) {
  uint16_t check = uint16_t(bank[kCheckAt] | bank[kCheckAt + 1] << 8);
  return memcmp(bank + kTagAt, kTag, 3) == 0 && bank[kTagAt + 3] == n && fletcher16(bank, kCheckAt) == check;
}

// The plain synthetic firmware with the given label: no code, only the layout above with
// filler that depends on the label, so two labels never share a bank.
inline void build_plain_firmware(const std::string& label, uint8_t* image) {
  uint32_t salt = 2166136261u;  // FNV-1a of the label
  for (unsigned char c : label) salt = (salt ^ c) * 16777619u;
  for (int n = 0; n < kBanks; ++n) {
    uint8_t* bank = image + n * kBankSize;
    uint32_t x = salt ^ uint32_t(n + 1) * 0x9E3779B9u;
    for (int i = 0; i < kCheckAt; ++i) {
      x ^= x << 13;  // xorshift32
      x ^= x >> 17;
      x ^= x << 5;
      bank[i] = uint8_t(x);
    }
    memcpy(bank + kTagAt, kTag, 3);
    bank[kTagAt + 3] = uint8_t(n);
    if (n == 0) {
      memset(bank + kLabelAt, 0, kLabelSize);
      memcpy(bank + kLabelAt, label.data(), label.size() < size_t(kLabelSize) ? label.size() : size_t(kLabelSize));
    }
    uint16_t check = fletcher16(bank, kCheckAt);
    bank[kCheckAt] = uint8_t(check);
    bank[kCheckAt + 1] = uint8_t(check >> 8);
  }
}
}  // namespace fw
