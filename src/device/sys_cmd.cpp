#include "sys_cmd.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "byte_order.h"
#include "command_batch.h"
#include "sector.h"
#include "usb.h"

namespace {
constexpr int kArgRoom = int(sector::kArgsEnd - sector::kArgs);  // 507

// Sends one system sector with the given argument bytes from byte 3 on.
unsigned int send_system(uint8_t op, const unsigned char* args = nullptr, int length = 0) {
  return batch::send_one(sys::kGroup, op, args, size_t(std::max(length, 0)));
}

unsigned int send_address(uint8_t op, int address) {
  unsigned char args[4];
  bytes::put_le32(args, uint32_t(address));
  return send_system(op, args, sizeof args);
}

// Reads length bytes of V-DRIVER.DMP into the caller's buffer only when the read yielded
// bytes, so a failed read never hands over what an earlier read left in the scratch buffer.
// A negative length would read past any buffer: nothing is read then.
bool read_dmp(unsigned offset, unsigned char* buffer, int length) {
  if (length <= 0) return false;
  std::vector<unsigned char> got(size_t(length), 0);
  if (usb_read_dmp(offset, got.data(), unsigned(length)) == 0) return false;
  memcpy(buffer, got.data(), got.size());
  return true;
}

bool read_answer(unsigned char* buffer, int length) { return read_dmp(kAnswerOffset, buffer, length); }

bool set_bytes(uint8_t op, unsigned char* data, int length) {
  // 507 bytes fill 3..509 exactly; one more would run into the CRC at 510.
  if (length < 0 || length > kArgRoom) return false;
  return send_system(op, data, length) != 0;
}

// Asks for the boot device and reads its 4-byte answer.
bool boot_answer(unsigned char (&answer)[sys::kBootTagLen]) {
  return sys_get_bootdevice(answer, sys::kBootTagLen);
}

// Compares four bytes without a terminator, since the answer is not a C string.
bool is_boot_tag(const unsigned char* answer) { return memcmp(answer, sys::kBootTag, sys::kBootTagLen) == 0; }

bool write_fw(uint8_t op, int address, unsigned char* data, int length) {
  const batch::BlockLayout layout{sys::kGroup, op, sys::kFwAddressAt, 4, 0xFFFFFFFF,
                                  sys::kFwCountAt, 2, sys::kFwDataAt, unsigned(sys::kFwPiece)};
  return batch::send_blocks(layout, address, data, length) != 0;
}
}  // namespace

bool sys_get_internal_version(unsigned char* buffer, int length) {
  // The label has its own fixed offset, so no command is sent first.
  return read_dmp(kVersionLabelOffset, buffer, length);
}

bool sys_get_external_version(unsigned char* buffer, int length) {
  send_system(sys::kOpGetExtVersion);
  return read_answer(buffer, length);
}

bool sys_get_bootdevice(unsigned char* buffer, int length) {
  send_system(sys::kOpGetBoot);
  return read_answer(buffer, length);
}

bool sys_get_serial_number(unsigned char* buffer, int length) {
  if (send_system(sys::kOpSerial) == 0) return false;
  return read_answer(buffer, length);
}

bool sys_set_external_version(unsigned char* data, int length) { return set_bytes(sys::kOpSetExtVersion, data, length); }
bool sys_set_bootdevice(unsigned char* data, int length) { return set_bytes(sys::kOpSetBoot, data, length); }

bool sys_enter_bootloader() {
  unsigned char answer[sys::kBootTagLen];
  if (!boot_answer(answer)) return false;
  if (is_boot_tag(answer)) return true;
  unsigned char tag[sys::kBootTagLen];
  memcpy(tag, sys::kBootTag, sys::kBootTagLen);
  if (!sys_set_bootdevice(tag, sys::kBootTagLen)) return false;
  // Asks again, because a delivered command does not prove that the device took the choice.
  return boot_answer(answer) && is_boot_tag(answer);
}

bool sys_exit_bootloader() {
  unsigned char answer[sys::kBootTagLen];
  if (!boot_answer(answer)) return false;
  if (answer[0] == sys::kBootNormalTag) return true;
  unsigned char tag[sys::kBootTagLen];
  memset(tag, sys::kBootNormalTag, sizeof tag);
  if (!sys_set_bootdevice(tag, sys::kBootTagLen)) return false;
  // The choice is written as 0xFF bytes but confirmed by a different value, the character '0'.
  return boot_answer(answer) && answer[0] == sys::kBootNormalAnswer;
}

bool f_get_boot_device() {
  // Zeroed first, so an answer that could not be read counts as "not the bootloader".
  unsigned char answer[kReadScratchSize] = {};
  sys_get_bootdevice(answer, sizeof answer);
  return answer[0] != 0;
}

unsigned int f_set_boot_device(bool bootloader) {
  // Two bytes, for sector bytes 3 and 4; the first stays 0 and the second carries the flag.
  unsigned char args[sys::kBootFlagAt - sector::kArgs + 1] = {};
  args[sys::kBootFlagAt - sector::kArgs] = bootloader ? 1 : 0;
  return send_system(sys::kOpSetBoot, args, sizeof args);
}

bool sys_init_sys() { return send_system(sys::kOpInit) != 0; }
unsigned int sys_reset_sys() { return send_system(sys::kOpReset); }
bool sys_erase_fw(int address) { return send_address(sys::kOpEraseFw, address) != 0; }

bool sys_read_fw_crc(int address, unsigned short* crc) {
  if (send_address(sys::kOpReadFwCrc, address) == 0) return false;
  unsigned char answer[2];
  if (!read_answer(answer, sizeof answer)) return false;
  *crc = static_cast<unsigned short>(bytes::get_le16(answer));
  return true;
}

bool sys_write_fw_normal(int address, unsigned char* data, int length) {
  return write_fw(sys::kOpWriteFwPlain, address, data, length);
}
// Differs from the plain write only in the operation code: the bytes are sent as given, so any
// enciphering must be done by the caller.
bool sys_write_fw_crypt(int address, unsigned char* data, int length) {
  return write_fw(sys::kOpWriteFwCrypt, address, data, length);
}
