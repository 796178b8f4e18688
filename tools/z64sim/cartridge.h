// Cartridge contents the simulator serves: ROM images in cartridge order, save memory, the demo cartridge.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace z64sim {

// Puts an N64 image into cartridge (big-endian) order: byte-swapped (.v64) and word-swapped
// images are told by their first bytes; anything else is taken as it is.
void to_cartridge_order(std::vector<uint8_t>& image);

// Reads a ROM image file and puts it into cartridge order; false with a message on failure.
bool load_rom(const std::string& path, std::vector<uint8_t>& rom, std::string& error);

// The built-in demo cartridge: a 16 MiB ROM whose header carries the CRC words below and a
// deterministic pseudo-random body, and a 32 KiB save pattern. Both are generated, never shipped.
constexpr uint32_t kDemoCrc1 = 0x58FD3F25;
constexpr uint32_t kDemoCrc2 = 0xD92EAA8D;
constexpr size_t kDemoRomSize = 16u << 20;
std::vector<uint8_t> demo_rom();
std::vector<uint8_t> demo_save();

// The cartridge's save memory (32 KiB of SRAM, or the 128 KiB array of a FlashRAM), optionally
// written through to a backing file.
class SaveMemory {
 public:
  static constexpr size_t kSize = 32 * 1024;  // SRAM
  static constexpr size_t kFlashSize = 128 * 1024;

  explicit SaveMemory(size_t size = kSize);  // erased (0xFF), no file
  ~SaveMemory();
  SaveMemory(const SaveMemory&) = delete;
  SaveMemory& operator=(const SaveMemory&) = delete;

  // Erased contents of another size, before attach: the file then mirrors that size.
  void resize(size_t size);
  size_t size() const { return data_.size(); }
  // Replaces the contents (a shorter image leaves the rest erased); memory only.
  void fill(const std::vector<uint8_t>& image);
  // Loads the contents from path, creating the file erased when missing; later writes reach it.
  bool attach(const std::string& path, std::string& error);
  const uint8_t* data() const { return data_.data(); }
  // Stores n bytes at offset (offset + n <= size()) and writes them through; false when the file write failed.
  bool write(size_t offset, const uint8_t* source, size_t n);

 private:
  std::vector<uint8_t> data_;
  int fd_ = -1;
};

}  // namespace z64sim
