// The device system group as the host sends it and the simulator reads it: operation codes,
// field offsets and the answers that have a meaning.
#pragma once
#include <cstdint>

namespace sys {
constexpr uint8_t kGroup = 0xF0;

// Operation codes of the system group.
constexpr uint8_t kOpSerial = 0x04;
constexpr uint8_t kOpGetBoot = 0x06;
constexpr uint8_t kOpSetBoot = 0x07;
constexpr uint8_t kOpGetExtVersion = 0x08;
constexpr uint8_t kOpSetExtVersion = 0x09;
constexpr uint8_t kOpInit = 0x0A;
constexpr uint8_t kOpEraseFw = 0xE0;
constexpr uint8_t kOpReadFwCrc = 0xE2;
constexpr uint8_t kOpWriteFwPlain = 0xE3;
constexpr uint8_t kOpWriteFwCrypt = 0xE4;
constexpr uint8_t kOpReset = 0xFF;

// Firmware write sector: address at 3..6, data count at 7..8, data from 12.
constexpr unsigned kFwAddressAt = 3;
constexpr unsigned kFwCountAt = 7;
constexpr unsigned kFwDataAt = 12;
constexpr int kFwPiece = 472;  // data bytes per firmware write sector

// Boot device choice as written by f_set_boot_device: byte 3 = 0, byte 4 = 1 for the bootloader.
constexpr unsigned kBootFlagAt = 4;
// The boot device answer (and sys_set_bootdevice argument) that means the bootloader.
constexpr char kBootTag[] = "BOOT";
constexpr unsigned kBootTagLen = 4;
constexpr uint8_t kBootNormalTag = 0xFF;  // asks for the normal firmware
constexpr uint8_t kBootNormalAnswer = '0';  // what the device answers once the normal firmware is chosen

// Bytes of the internal version label at 0x2000 of V-DRIVER.DMP.
constexpr int kLabelSize = 20;
}  // namespace sys
