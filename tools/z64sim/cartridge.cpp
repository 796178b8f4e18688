/*
 * Supplies the simulated cartridge's contents: a ROM loaded from a file or generated, and save
 * memory that can be backed by a file. Loaded ROMs are turned into cartridge order once, so later
 * code sees a single byte order. Generated images come from fixed seeds and are the same on every
 * run. After attach() succeeds, every save write goes to memory and then to the file.
 */
#include "cartridge.h"

#include "demo_boot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "byte_order.h"

namespace z64sim {

namespace {
// First four bytes of an N64 ROM in cartridge order, byte-swapped and word-swapped.
constexpr uint8_t kBigEndian[4] = {0x80, 0x37, 0x12, 0x40};
constexpr uint8_t kByteSwapped[4] = {0x37, 0x80, 0x40, 0x12};
constexpr uint8_t kWordSwapped[4] = {0x40, 0x12, 0x37, 0x80};

bool starts_with(const std::vector<uint8_t>& image, const uint8_t (&magic)[4]) {
  return image.size() >= 4 && std::equal(magic, magic + 4, image.begin());
}

// xorshift32: a small generator whose output is the same on every platform.
struct Xorshift {
  // Must not start at zero: shifts and XORs of zero stay zero, and the output would be all zeros.
  uint32_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

void fill_random(uint8_t* p, size_t n, uint32_t salt) {
  Xorshift rng{salt};
  // Fills whole 4-byte words only, so one to three bytes at the end stay as they were. Storing
  // them big-endian gives the same bytes on any host.
  for (size_t i = 0; i + 4 <= n; i += 4) {
    bytes::put_be32(p + i, rng.next());
  }
}

// Header fields of the demo ROM (offsets into the 64-byte N64 header).
constexpr size_t kHeaderSize = 0x40;
constexpr size_t kClockAt = 0x04, kEntryAt = 0x08, kReleaseAt = 0x0C, kCrc1At = 0x10, kCrc2At = 0x14;
constexpr size_t kTitleAt = 0x20, kTitleSize = 20, kGameCodeAt = 0x3B;
constexpr char kDemoTitle[] = "Z64SIM DEMO CART";
constexpr char kDemoGameCode[] = "NZSE";
}  // namespace

void to_cartridge_order(std::vector<uint8_t>& image) {
  // The order is judged by the first four bytes alone; an image with none of the known markers
  // stays unchanged.
  if (starts_with(image, kByteSwapped)) {
    for (size_t i = 0; i + 1 < image.size(); i += 2) std::swap(image[i], image[i + 1]);
  } else if (starts_with(image, kWordSwapped)) {
    for (size_t i = 0; i + 3 < image.size(); i += 4) {
      // Reverses each group of four: 40 12 37 80 becomes 80 12 37 40 here and 80 37 12 40 after
      // the second swap.
      std::swap(image[i], image[i + 3]);
      std::swap(image[i + 1], image[i + 2]);
    }
  }
}

bool load_rom(const std::string& path, std::vector<uint8_t>& rom, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open ROM image " + path;
    return false;
  }
  // One sized read: a 64 MiB image loads at once even in an unoptimised build.
  std::streamoff size = in.tellg();
  // tellg gives -1 on failure, which must not become a huge unsigned size.
  rom.resize(size > 0 ? size_t(size) : 0);
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(rom.data()), std::streamsize(rom.size()))) {
    error = "cannot read ROM image " + path;
    return false;
  }
  // Reading zero bytes succeeds, so an empty file gets this far and needs its own message.
  if (rom.empty()) {
    error = "ROM image " + path + " is empty";
    return false;
  }
  to_cartridge_order(rom);
  return true;
}

std::vector<uint8_t> demo_rom() {
  std::vector<uint8_t> rom(kDemoRomSize);
  fill_random(rom.data() + kHeaderSize, rom.size() - kHeaderSize, 0x5A363421u);
  std::copy(kBigEndian, kBigEndian + 4, rom.begin());
  bytes::put_be32(&rom[kClockAt], 0x0000000F);
  bytes::put_be32(&rom[kEntryAt], 0x80000400);
  bytes::put_be32(&rom[kReleaseAt], 0x00001444);
  bytes::put_be32(&rom[kCrc1At], kDemoCrc1);
  bytes::put_be32(&rom[kCrc2At], kDemoCrc2);
  std::fill(&rom[0x18], &rom[kTitleAt], 0);
  // The title is 16 characters in a field of 20, so four of these spaces remain as padding.
  std::fill(&rom[kTitleAt], &rom[kTitleAt + kTitleSize], ' ');
  memcpy(&rom[kTitleAt], kDemoTitle, strlen(kDemoTitle));
  std::fill(&rom[kTitleAt + kTitleSize], &rom[kGameCodeAt], 0);
  memcpy(&rom[kGameCodeAt], kDemoGameCode, 4);
  rom[kHeaderSize - 1] = 0;  // version
  // The boot code stays made-up bytes, no console's; the checksum it would compute is sealed in.
  const uint32_t words[2] = {kDemoCrc1, kDemoCrc2};
  // Given the same two words as the header fields above, so header and boot code agree.
  seal_boot_checksum(rom.data(), words);
  return rom;
}

std::vector<uint8_t> demo_save() {
  std::vector<uint8_t> save(SaveMemory::kSize);
  fill_random(save.data(), save.size(), 0x53415645u);
  return save;
}

SaveMemory::SaveMemory(size_t size) : data_(size, 0xFF) {}

// Old contents are dropped, not kept. attach() reads and completes its file to the size set here.
void SaveMemory::resize(size_t size) { data_.assign(size, 0xFF); }

SaveMemory::~SaveMemory() {
  if (fd_ >= 0) close(fd_);
}

void SaveMemory::fill(const std::vector<uint8_t>& image) {
  std::fill(data_.begin(), data_.end(), 0xFF);
  // A longer image is cut to the memory's size; a shorter one leaves the rest erased.
  std::copy_n(image.begin(), std::min(image.size(), data_.size()), data_.begin());
}

bool SaveMemory::attach(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open save file " + path + ": " + strerror(errno);
    return false;
  }
  // Erased before reading, so whatever a short file does not cover is already 0xFF.
  std::fill(data_.begin(), data_.end(), 0xFF);
  const size_t size = data_.size();
  ssize_t n = pread(fd, data_.data(), size, 0);
  if (n < 0) {
    error = "cannot read save file " + path + ": " + strerror(errno);
    close(fd);
    return false;
  }
  // A missing or short file is completed with the erased bytes, so the file always mirrors SRAM.
  if (size_t(n) < size && pwrite(fd, data_.data() + n, size - size_t(n), n) != ssize_t(size - size_t(n))) {
    error = "cannot write save file " + path + ": " + strerror(errno);
    close(fd);
    return false;
  }
  // The earlier file is let go only after the new one has been read and completed, so a failed
  // attach keeps the old descriptor.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  return true;
}

// The caller must keep offset + n within the memory. On a failed file write this returns false,
// but the memory already holds the new bytes.
bool SaveMemory::write(size_t offset, const uint8_t* source, size_t n) {
  memcpy(data_.data() + offset, source, n);
  return fd_ < 0 || pwrite(fd_, source, n, off_t(offset)) == ssize_t(n);
}

}  // namespace z64sim
