/*
 * Models the dumper's flash, boot mode and restart cycle. Erase, CRC and write calls turn an
 * address into a place in one flash image, and erase and write are refused outside the bootloader.
 * A boot choice changes nothing by itself: a restart sets a deadline, and the first poll after it
 * checks the banks and settles the mode and label. A bank must be erased before it is written,
 * since programming can only clear bits.
 */
#include "firmware.h"

#include <algorithm>
#include <cstring>

#include "firmware_format.h"

namespace z64sim {

namespace {
constexpr uint32_t kFlashEnd = fw::kBase + fw::kImageSize;
constexpr size_t kBlock = 8;

// Longer text is cut to the 20 bytes of the label and shorter text is zero-padded, so a full label
// has no terminator.
void set_label(Firmware::Label& label, const uint8_t* text, size_t size) {
  label.fill(0);
  memcpy(label.data(), text, std::min(size, label.size()));
}
}  // namespace

Firmware::Firmware(const FirmwareConfig& config, const std::string& label, const Serial& serial)
    : config_(config), serial_(serial), flash_(fw::kImageSize) {
  unsigned char key[sizeof fw::kFactoryKey];
  memcpy(key, fw::kFactoryKey, sizeof key);
  Blowfish_Init(&factory_, key, sizeof key);
  fw::build_plain_firmware(label, flash_.data());
  // The first mode comes straight from the configuration; the bank check in come_up applies only
  // after a restart.
  boot_choice_ = bootloader_ = config.bootloader;
  if (bootloader_)
    set_label(label_, reinterpret_cast<const uint8_t*>(kBootloaderLabel), strlen(kBootloaderLabel));
  else
    set_label(label_, reinterpret_cast<const uint8_t*>(label.data()), label.size());
}

// Reads four argument bytes and only records the choice, which stays in force over later restarts
// until another call changes it.
void Firmware::choose_boot(const uint8_t* args, Trace& trace) {
  if (memcmp(args, "BOOT", 4) == 0 || (args[0] == 0 && args[1] == 1)) {
    boot_choice_ = true;
  } else if (args[0] == 0xFF || (args[0] == 0 && args[1] == 0)) {
    boot_choice_ = false;
  } else {
    trace.line("reject: boot device %02X %02X %02X %02X", args[0], args[1], args[2], args[3]);
    return;
  }
  trace.line("sys boot device: %s at the next start", boot_choice_ ? "bootloader" : "firmware");
}

// For example, kBase + 2 * kBankSize gives 2, while one byte further gives -1.
int Firmware::bank_at(uint32_t address) const {
  if (address < fw::kBase || address >= kFlashEnd || (address - fw::kBase) % fw::kBankSize != 0) return -1;
  return int((address - fw::kBase) / fw::kBankSize);
}

bool Firmware::erase(uint32_t address, Trace& trace) {
  int bank = bank_at(address);
  if (bank < 0 || !bootloader_) {
    trace.line("reject: erase at 0x%08X%s", address, bootloader_ ? "" : " outside the bootloader");
    return false;
  }
  std::fill_n(flash_.begin() + bank * fw::kBankSize, fw::kBankSize, fw::kErased);
  trace.line("sys erase bank %d", bank);
  return true;
}

// Works in both modes, unlike erase and write; on refusal out is left unchanged.
bool Firmware::crc(uint32_t address, uint16_t& out, Trace& trace) {
  int bank = bank_at(address);
  if (bank < 0) {
    trace.line("reject: bank CRC at 0x%08X", address);
    return false;
  }
  out = fw::bank_crc(flash_.data() + bank * fw::kBankSize);
  trace.line("sys crc bank %d = 0x%04X", bank, out);
  return true;
}

bool Firmware::write(uint32_t address, const uint8_t* data, size_t count, bool enciphered, Trace& trace) {
  // Whole cipher blocks inside the flash, the way the host cuts a bank into pieces.
  if (!bootloader_ || count == 0 || address < fw::kBase || address + count > kFlashEnd || address % kBlock ||
      count % kBlock) {
    trace.line("reject: firmware write of %zu bytes at 0x%08X%s", count, address,
               bootloader_ ? "" : " outside the bootloader");
    return false;
  }
  uint32_t offset = address - fw::kBase;
  std::vector<uint8_t> plain(data, data + count);
  // The checks above leave count a non-zero multiple of 8, so these eight bytes exist.
  trace.line("sys write %s 0x%08X count=%zu data=%02X%02X%02X%02X%02X%02X%02X%02X", enciphered ? "crypt" : "plain",
             address, count, plain[0], plain[1], plain[2], plain[3], plain[4], plain[5], plain[6], plain[7]);
  if (enciphered) {
    // The host combined each byte with the serial number by its offset in the image.
    for (size_t i = 0; i < count; ++i) plain[i] ^= serial_[(offset + i) % serial_.size()];
    // The serial number has to come off before this step: the Blowfish blocks are only intact once
    // the XOR is undone.
    bf_decrypt_blocks(&factory_, plain.data(), int(count));
  }
  int bank = int(offset / fw::kBankSize);
  // The default of -1 matches no bank. A failing bank still reports success and keeps its old
  // contents, so the caller cannot tell from the result.
  if (bank == config_.fail_bank) {
    trace.line("fail: bank %d does not take the write", bank);
    return true;
  }
  // Programming flash only clears bits; an unerased bank comes out garbled.
  for (size_t i = 0; i < count; ++i) flash_[offset + i] &= plain[i];
  return true;
}

void Firmware::restart(Trace& trace) {
  restarting_ = true;
  back_at_ = Clock::now() + std::chrono::milliseconds(config_.restart_ms);
  trace.line("sys restart: the volume is away for %u ms", config_.restart_ms);
}

bool Firmware::away(Trace& trace) {
  if (!restarting_) return false;
  // No timer runs: the restart ends only when someone polls after the deadline. Clearing
  // restarting_ first makes come_up run once per restart.
  if (Clock::now() < back_at_) return true;
  restarting_ = false;
  come_up(trace);
  return false;
}

void Firmware::come_up(Trace& trace) {
  bool all_good = true;
  for (int n = 0; n < fw::kBanks; ++n) all_good = all_good && fw::bank_good(flash_.data() + n * fw::kBankSize, n);
  // One bad bank forces the bootloader even when the normal firmware was chosen, so a half-written
  // flash can still be rewritten.
  bootloader_ = boot_choice_ || !all_good;
  if (bootloader_)
    set_label(label_, reinterpret_cast<const uint8_t*>(kBootloaderLabel), strlen(kBootloaderLabel));
  else
    set_label(label_, flash_.data() + fw::kLabelAt, fw::kLabelSize);
  trace.line("sys start: %s%s", bootloader_ ? "bootloader" : "firmware", all_good ? "" : " (a bank is not good)");
}

}  // namespace z64sim
