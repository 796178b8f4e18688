#include "update_thread.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "firmware_package.h"
#include "sys_cmd.h"
#include "usb.h"

namespace {
constexpr char kBootLabel[] = "BOOT_KR2M310";
constexpr size_t kBootLabelChars = 12;
constexpr size_t kLineChars = 14;  // label characters that name the firmware line; the next is the revision
constexpr int kCountdown = 5;      // seconds counted down after the restart
constexpr int kBootChecks = 10;    // bootloader checks, a second apart
constexpr int kSerialSize = 8;

unsigned long second_ms() {
  const char* env = getenv("Z64_UPDATE_SECOND_MS");
  return env && *env ? strtoul(env, nullptr, 10) : 1000;
}

void wait_ms(unsigned long ms) { QThread::msleep(ms); }

// The label's text: its bytes up to the first zero, at most all of them.
QString label_text(const unsigned char* label) {
  return QString::fromLatin1(reinterpret_cast<const char*>(label), int(strnlen(reinterpret_cast<const char*>(label), sys::kLabelSize)));
}

bool is_boot_label(const unsigned char* label) { return memcmp(label, kBootLabel, kBootLabelChars) == 0; }

// XORs every image byte at offset j with serial byte j mod 8, as the device expects to undo it.
void combine(std::vector<unsigned char>& image, const unsigned char* serial) {
  for (size_t j = 0; j < image.size(); ++j) image[j] ^= serial[j % kSerialSize];
}
}  // namespace

void UpdateThread::run() {
  const unsigned long second = second_ms();
  auto fail = [this] {
    emit set_progress(1, 1);
    emit error(0);
  };

  if (!usb_open_port("c:")) {
    emit log(tr("Can not found device Driver."));
    for (const std::string& why : usb_get_unusable()) emit log(QString::fromStdString(why));
    return fail();
  }
  unsigned char version[sys::kLabelSize] = {};
  if (!sys_get_internal_version(version, sizeof version)) {
    emit log(tr("Read device error,Please check device."));
    return fail();
  }
  emit log(tr("Current version is: ") + label_text(version));

  if (memcmp(version, new_fw_ver.label, kLineChars) == 0) {
    if (version[kLineChars] >= static_cast<unsigned char>(new_fw_ver.label[kLineChars])) {
      emit log(tr("Firmware is the latest version,\nDo not need update firmware."));
      emit set_progress(1, 1);
      emit error(1);
      return;
    }
    emit log(tr("Try reboot to bootloader please wait...."));
    f_set_boot_device(true);
    sys_reset_sys();
    emit log(tr("System reboot, please wait 5 s...."));
    for (int n = kCountdown - 1; n >= 0; --n) {
      wait_ms(second);
      emit log(tr("System reboot....") + QString::number(n) + "s");
    }
    // The volume comes back under the name found above; only a label actually read counts.
    bool in_bootloader = false;
    for (int check = 0; check < kBootChecks && !in_bootloader; ++check) {
      version[0] = 0;
      in_bootloader = sys_get_internal_version(version, sizeof version) && is_boot_label(version);
      if (!in_bootloader) {
        emit log(tr("Not in bootloader,try once again...."));
        wait_ms(second);
      }
    }
    if (!in_bootloader) {
      emit log(tr("Time out."));
      return fail();
    }
  } else if (!is_boot_label(version)) {
    emit log(tr("Not support this device: ") + label_text(version));
    return fail();
  }

  unsigned char serial[kSerialSize] = {};
  sys_get_serial_number(serial, sizeof serial);
  sys_init_sys();
  // The combined image is the run's own copy: the stored package is never changed.
  std::vector<unsigned char> image(new_fw_ver.image, new_fw_ver.image + kFwImageSize);
  combine(image, serial);

  emit log(tr("Updating..."));
  sys_erase_fw(kFwBase);
  wait_ms(second / 10);
  unsigned short crc = 0;
  for (int n = kFwBanks - 1, step = 1; n >= 0; --n, ++step) {
    const int address = kFwBase + n * kFwBankSize;
    sys_read_fw_crc(address, &crc);
    if (crc != new_fw_ver.bank_crc[n]) {
      sys_erase_fw(address);
      wait_ms(second / 10);
      sys_write_fw_crypt(address, image.data() + n * kFwBankSize, kFwBankSize);
      sys_read_fw_crc(address, &crc);
      if (crc != new_fw_ver.bank_crc[n]) {
        emit log(tr("Error Write Firmware: ") + QString::number(n));
        emit log(tr("Upgrade firmware failed!"));
        return fail();
      }
      emit log(tr("Update success for bank: ") + QString::number(n));
    }
    emit set_progress(step, kFwBanks);
  }

  f_set_boot_device(false);
  sys_reset_sys();
  wait_ms(second);
  emit log(tr("Update firmware successful."));
  emit set_progress(1, 1);
  emit error(1);
}
