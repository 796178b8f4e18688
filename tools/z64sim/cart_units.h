// The cartridge systems beside the N64 (the rows of cart_systems.h). Each decodes and traces its
// command group and serves DUMP.ROM from a cartridge image of its system; every unit is made from
// the image and the device's serial number (the key of enciphered flash payloads).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "blowfish.h"
#include "system_unit.h"
#include "unit.h"

namespace z64sim {

// Copies image bytes from offset on; bytes beyond the image read as an empty bus, 0xFF.
void serve_image(const std::vector<uint8_t>& image, uint64_t offset, uint8_t* out, size_t length);

// The head of a flash payload as the host enciphered it: one 8-byte block under the device
// key (the serial number). The block lies at data, inside the sector.
class PayloadKey {
 public:
  explicit PayloadKey(const Serial& serial);
  void decipher(uint8_t* block);

 private:
  BLOWFISH_CTX ctx_;
};

class GbUnit : public CartridgeUnit {
 public:
  GbUnit(std::vector<uint8_t>& rom, const Serial& serial) : rom_(rom), key_(serial) {}
  void execute(const Sector& sector, Answer& answer, Trace& trace) override;
  // The file offset is the bus address.
  void read_dump(uint64_t offset, uint8_t* out, size_t length) override { serve_image(rom_, offset, out, length); }
  const std::vector<uint8_t>& ram() const { return ram_; }

 private:
  void byte_write(uint32_t address, uint8_t value, Trace& trace);
  void block_write(const Sector& sector, bool flash, Trace& trace);

  std::vector<uint8_t>& rom_;  // a flash chip: writes program it, the erase sequence clears it
  std::vector<uint8_t> ram_ = std::vector<uint8_t>(0x8000, 0xFF);
  std::array<uint8_t, 6> cycles_{};  // the last byte writes, oldest first
  PayloadKey key_;
};

class GbaUnit : public CartridgeUnit {
 public:
  GbaUnit(const std::vector<uint8_t>& rom, const Serial&) : rom_(rom) {}
  void execute(const Sector& sector, Answer& answer, Trace& trace) override;
  // Reads continue from the set address; the offset is not used.
  void read_dump(uint64_t offset, uint8_t* out, size_t length) override;
  const std::vector<uint8_t>& save() const { return save_; }

 private:
  const std::vector<uint8_t>& rom_;
  uint32_t position_ = 0;
  std::vector<uint8_t> save_ = std::vector<uint8_t>(0x20000, 0xFF);  // the largest save memory, 128 KB
};

class SfcUnit : public CartridgeUnit {
 public:
  SfcUnit(const std::vector<uint8_t>& rom, const Serial&) : rom_(rom) {}
  void execute(const Sector& sector, Answer& answer, Trace& trace) override;
  // The file offset is the address within the selected half; the image mirrors to fill the bus.
  void read_dump(uint64_t offset, uint8_t* out, size_t length) override;

 private:
  const std::vector<uint8_t>& rom_;
  uint8_t half_ = 0;
};

class FcUnit : public CartridgeUnit {
 public:
  FcUnit(const std::vector<uint8_t>& rom, const Serial& serial) : rom_(rom), key_(serial) {}
  void execute(const Sector& sector, Answer& answer, Trace& trace) override;
  // The file offset is the address; the host tells CPU and PPU space apart by the offsets it uses.
  void read_dump(uint64_t offset, uint8_t* out, size_t length) override { serve_image(rom_, offset, out, length); }

 private:
  const std::vector<uint8_t>& rom_;
  PayloadKey key_;
};

// Reads a cartridge image as it is (no byte order change); false with a message on failure.
bool load_image(const std::string& path, std::vector<uint8_t>& image, std::string& error);
// The system names of --system besides "n64": the rows of cart_systems.h.
bool known_cart_system(const std::string& system);
// The unit of a system and its command group; null for "n64" or an unknown name.
std::unique_ptr<CartridgeUnit> make_cart_unit(const std::string& system, std::vector<uint8_t>& rom, const Serial& serial,
                                              uint8_t& group);

}  // namespace z64sim
