// Device system commands (group 0xF0): identity, boot device, restart and firmware flash.
// Each builds its sectors, sends them with send_cmd and, where there is an answer, reads it
// from the answer area of V-DRIVER.DMP. A read that yields nothing leaves the caller's buffer
// as it was. None of them waits; the caller times the device.
#pragma once
#include <cstdint>

namespace sys {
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

bool sys_get_internal_version(unsigned char* buffer, int length);
bool sys_get_external_version(unsigned char* buffer, int length);
bool sys_get_bootdevice(unsigned char* buffer, int length);
bool sys_get_serial_number(unsigned char* buffer, int length);
// length is at most 507 (the argument room of one sector); more, or less than 0, sends nothing.
bool sys_set_external_version(unsigned char* data, int length);
bool sys_set_bootdevice(unsigned char* data, int length);

bool sys_enter_bootloader();
bool sys_exit_bootloader();
bool f_get_boot_device();
// true chooses the bootloader for the next restart; returns send_cmd's count.
unsigned int f_set_boot_device(bool bootloader);
bool sys_init_sys();
// Restarts the device; returns send_cmd's count.
unsigned int sys_reset_sys();

bool sys_erase_fw(int address);
// Stores the device's CRC of the bank at address (low byte first) only when it was read.
bool sys_read_fw_crc(int address, unsigned short* crc);
// Writes length bytes from address on, as pieces of 472 bytes in one batch; 0 bytes sends an
// empty batch and returns false. The data is not changed.
bool sys_write_fw_normal(int address, unsigned char* data, int length);
bool sys_write_fw_crypt(int address, unsigned char* data, int length);
