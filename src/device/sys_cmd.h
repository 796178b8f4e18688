// Device system commands (group 0xF0): identity, boot device, restart and firmware flash.
// Each builds its sectors, sends them with send_cmd and, where there is an answer, reads it
// from the answer area of V-DRIVER.DMP. A read that yields nothing leaves the caller's buffer
// as it was. None of them waits; the caller times the device.
#pragma once
#include "sys_protocol.h"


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
