#include "device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cart_units.h"
#include "n64_protocol.h"
#include "n64_unit.h"
#include "sys_protocol.h"

namespace z64sim {

const VolumeEntry kVolumeEntries[3] = {
    {"CMD.CMD", VolumeFile::kCmd, true},
    {"V-DRIVER.DMP", VolumeFile::kDriver, false},
    {"DUMP.ROM", VolumeFile::kDump, false},
};

const VolumeEntry* find_entry(const char* name) {
  for (const VolumeEntry& e : kVolumeEntries)
    if (strcmp(e.name, name) == 0) return &e;
  return nullptr;
}

namespace {
const char* file_name(VolumeFile file) {
  for (const VolumeEntry& e : kVolumeEntries)
    if (e.file == file) return e.name;
  return "?";
}

// Text longer than its room is cut. No terminator is written; a shorter text ends in the zeros the
// image was created with.
void put_text(std::vector<uint8_t>& image, size_t at, size_t room, const std::string& text) {
  memcpy(&image[at], text.data(), std::min(room, text.size()));
}
}  // namespace

Device::Device() : driver_(kDriverFileSize, 0) {}

bool Device::start(const DeviceConfig& config, std::string& error) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!config.trace_path.empty() && !trace_.open(config.trace_path)) {
    error = "cannot open trace file " + config.trace_path;
    return false;
  }
  rom_ = config.rom;
  save_.resize(config.flashram ? SaveMemory::kFlashSize : SaveMemory::kSize);
  save_.fill(config.save);
  if (!config.save_path.empty() && !save_.attach(config.save_path, error)) return false;
  put_text(driver_, kIdentityAt, kFirmwareTextSize, config.label);
  fail_after_ = config.fail_after;
  fail_once_after_ = config.fail_once_after;
  lose_save_writes_ = config.lose_save_writes;
  flaky_ = config.flaky;
  flaky_save_ = config.flaky_save;
  contact_.seed(std::random_device{}());
  short_writes_ = config.short_writes;

  if (config.flashram)
    flash_ = std::make_unique<FlashRam>(save_, config.flash_id, config.flash_faults, config.flash_addressing);
  auto n64 = std::make_unique<N64Unit>(rom_, save_, config.inserted, config.mirror, flash_.get());
  // The dumper powers up serving the N64 system, its read position at the first ROM byte.
  active_ = n64.get();
  units_[n64_protocol::kGroup] = std::move(n64);
  firmware_ = std::make_unique<Firmware>(config.firmware, config.version_label, config.serial);
  units_[sys::kGroup] = std::make_unique<SystemUnit>(config.serial, *firmware_);
  uint8_t group = 0;
  if (auto cart = make_cart_unit(config.system, rom_, config.serial, group)) {
    active_ = cart.get();
    pinned_ = true;
    units_[group] = std::move(cart);
  }
  return true;
}

int Device::check() {
  std::lock_guard<std::mutex> lock(mu_);
  return unavailable();
}

int Device::unavailable() {
  // failed_ is tested first, so after a failure the error stays EIO even while the firmware is
  // away.
  if (failed_) return -EIO;
  return firmware_ && firmware_->away(trace_) ? -ENOENT : 0;
}

void Device::reject(const char* what) {
  std::lock_guard<std::mutex> lock(mu_);
  trace_.line("reject: %s", what);
}

uint64_t Device::size(VolumeFile file) {
  std::lock_guard<std::mutex> lock(mu_);
  switch (file) {
    case VolumeFile::kCmd: return last_batch_.size();
    case VolumeFile::kDriver: return driver_.size();
    case VolumeFile::kDump: return kDumpFileSize;
  }
  return 0;
}

long Device::write(VolumeFile file, uint64_t offset, const uint8_t* data, size_t length, bool continues) {
  std::lock_guard<std::mutex> lock(mu_);
  if (int rc = unavailable()) return rc;
  if (file != VolumeFile::kCmd) {
    trace_.line("reject: write to %s (EACCES)", file_name(file));
    return -EACCES;
  }
  // Every command batch starts at the beginning of the file; only a cut batch goes on elsewhere.
  bool continuation = continues && offset == last_batch_.size() && offset % sector::kSize == 0;
  // After a first piece of 1,048,576 bytes, only that very offset is accepted as a continuation; a
  // gap or an overlap is refused.
  if (offset != 0 && !continuation) {
    trace_.line("reject: CMD.CMD write of %zu bytes at offset %llu (EINVAL)", length, (unsigned long long)offset);
    return -EINVAL;
  }
  if (short_writes_ && length > sector::kSize) {
    trace_.line("fail: CMD.CMD write of %zu bytes taken only up to its first sector", length);
    // The shortened length is also what the caller gets back, so the writer sees a short count of
    // 512 and not an error.
    length = sector::kSize;
  }
  return execute_batch(offset, data, length);
}

long Device::execute_batch(uint64_t offset, const uint8_t* data, size_t length) {
  // Only a write at offset 0 starts afresh. A continuation is appended, which keeps
  // last_batch_.size() at the offset where the next piece must begin.
  if (offset == 0) last_batch_.clear();
  last_batch_.insert(last_batch_.end(), data, data + length);
  // The last piece may be shorter than a sector: 1300 bytes give sectors at 0, 512 and 1024, the
  // last with 276 bytes, and its decoded status decides whether it runs.
  for (size_t at = 0; at < length; at += sector::kSize) execute_sector(decode_sector(data + at, length - at));
  return long(length);
}

void Device::execute_sector(const Sector& s) {
  trace_.line("cmd group=0x%02X op=0x%02X address=0x%08X length=%u crc=%s", s.group, s.op, s.address, s.length,
              status_name(s.status));
  if (s.status != SectorStatus::kOk) {
    trace_.line("reject: %s sector of %zu bytes ignored", status_name(s.status), s.size);
    return;
  }
  auto unit = units_.find(s.group);
  if (unit == units_.end()) {
    trace_.line("reject: unknown group 0x%02X", s.group);
    return;
  }
  if (lose_save_writes_ && s.group == n64_protocol::kGroup && s.op == n64_protocol::kWrite) {
    trace_.line("fail: write at 0x%08X taken but lost", s.address);
    return;
  }
  Answer answer{driver_.data(), kAnswerSize};
  memset(answer.data, 0, answer.size);
  unit->second->execute(s, answer, trace_);
  if (s.op == sector::kOpInit && !pinned_)
    if (auto* cart = dynamic_cast<CartridgeUnit*>(unit->second.get())) active_ = cart;
}

long Device::read(VolumeFile file, uint64_t offset, uint8_t* out, size_t length) {
  std::lock_guard<std::mutex> lock(mu_);
  if (int rc = unavailable()) return rc;
  trace_.line("read file=%s offset=%llu length=%zu", file_name(file), (unsigned long long)offset, length);
  if (length < kMinRead) trace_.line("violation: read of %zu bytes, below %zu", length, kMinRead);
  const std::vector<uint8_t>* image = nullptr;
  uint64_t size = 0;
  switch (file) {
    case VolumeFile::kCmd: image = &last_batch_; size = last_batch_.size(); break;
    case VolumeFile::kDriver:
      if (firmware_->take_read_fault()) {
        trace_.line("fail: the answer read after the serial number query");
        return -EIO;
      }
      // The internal version label is the running firmware's.
      std::copy(firmware_->label().begin(), firmware_->label().end(), driver_.begin() + kVersionLabelAt);
      image = &driver_;
      size = driver_.size();
      break;
    case VolumeFile::kDump: size = kDumpFileSize; break;
  }
  // Returning here also keeps size - offset below from wrapping.
  if (offset >= size) return 0;
  length = size_t(std::min<uint64_t>(length, size - offset));
  // image is still null only for DUMP.ROM, whose bytes come from the active unit and not from a
  // stored buffer.
  if (!image) return read_dump(offset, out, length);
  memcpy(out, image->data() + offset, length);
  return long(length);
}

long Device::read_dump(uint64_t offset, uint8_t* out, size_t length) {
  if (fail_once_after_ != 0 && dump_served_ + length >= fail_once_after_) {
    // A loose contact: this one read fails whole, the ones after it are served again.
    fail_once_after_ = 0;
    trace_.line("fail: the DUMP.ROM read after %llu bytes fails once", (unsigned long long)dump_served_);
    return -EIO;
  }
  if (fail_after_ != 0 && dump_served_ + length >= fail_after_) {
    // Serve what is left before the failure point; everything after it fails.
    length = size_t(fail_after_ - dump_served_);
    failed_ = true;
    trace_.line("fail: %llu bytes of DUMP.ROM served, the volume fails from here",
                (unsigned long long)fail_after_);
    if (length == 0) return -EIO;
  }
  // Counted before the read moves the position on. FlashRAM status and ID reads start there too.
  auto* n64 = dynamic_cast<N64Unit*>(active_);
  const bool save_read = n64 && n64->position() == n64_protocol::kSaveStart && ++save_reads_ == flaky_save_;
  active_->read_dump(offset, out, length);
  dump_served_ += length;
  // A bad contact shows in long transfers: about one flipped bit a MiB, at a random place each
  // time. Reads of the header and the probes are short and come back right, so the cartridge is
  // still identified.
  if (flaky_ && length >= kFlakyRead && contact_() % kFlakySpan < length) {
    const uint64_t bit = contact_() % (uint64_t(length) * 8);
    out[bit / 8] ^= uint8_t(1u << (bit % 8));
    trace_.line("flaky: bit %llu of a %zu-byte DUMP.ROM read flipped", (unsigned long long)bit, length);
  }
  // One chosen read flips one bit at a fixed place, its middle byte's lowest: a test knows which
  // read of the save differs and at which offset.
  if (save_read && length > 0) {
    out[length / 2] = uint8_t(out[length / 2] ^ 1u);
    trace_.line("flaky-save: bit 0 of byte %zu of save read %llu flipped", length / 2,
                (unsigned long long)save_reads_);
  }
  return long(length);
}

}  // namespace z64sim
