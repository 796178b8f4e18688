// The cartridge systems beside the N64 (the rows of cart_systems.h). Each unit, in <system>_unit.cpp,
// decodes and traces its command group and serves DUMP.ROM from a cartridge image of its system; the
// row names the function that makes it from the image and the device's serial number (the key of
// enciphered flash payloads).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "blowfish.h"
#include "cart_systems.h"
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

// Reads a cartridge image as it is (no byte order change); false with a message on failure.
bool load_image(const std::string& path, std::vector<uint8_t>& image, std::string& error);
// The system names of --system besides "n64": the rows of cart_systems.h.
bool known_cart_system(const std::string& system);
// The makers the rows name, one in each unit's file.
#define Z64_SIM_MAKER(name, group, host_init, make_unit) \
  std::unique_ptr<CartridgeUnit> make_unit(std::vector<uint8_t>& rom, const Serial& serial);
Z64_CART_SYSTEMS(Z64_SIM_MAKER)
#undef Z64_SIM_MAKER

// The unit of a system and its command group; null for "n64" or an unknown name.
std::unique_ptr<CartridgeUnit> make_cart_unit(const std::string& system, std::vector<uint8_t>& rom, const Serial& serial,
                                              uint8_t& group);

}  // namespace z64sim
