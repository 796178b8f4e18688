/*
 * Turns a system name into the unit that plays its cartridge, and holds the helpers those units
 * share. An image is loaded into a byte vector, make_cart_unit builds a unit around a reference to
 * it, and Game Boy and Famicom dump reads go straight to serve_image. The vector must therefore
 * outlive the unit.
 */
#include "cart_units.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "sector.h"

namespace z64sim {

void serve_image(const std::vector<uint8_t>& image, uint64_t offset, uint8_t* out, size_t length) {
  // Testing the offset first keeps the subtraction from wrapping below zero. With a 4096-byte
  // image, 1024 bytes from offset 4000 give 96 image bytes and 928 of 0xFF.
  size_t n = offset < image.size() ? size_t(std::min<uint64_t>(length, image.size() - offset)) : 0;
  if (n) memcpy(out, image.data() + offset, n);
  memset(out + n, 0xFF, length - n);
}

PayloadKey::PayloadKey(const Serial& serial) {
  uint8_t key[8];
  std::copy(serial.begin(), serial.end(), key);
  Blowfish_Init(&ctx_, key, int(sizeof key));
}

void PayloadKey::decipher(uint8_t* block) { bf_decrypt_blocks(&ctx_, block, 8); }

bool load_image(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open cartridge image " + path;
    return false;
  }
  in.seekg(0, std::ios::end);
  image.resize(size_t(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(image.data()), std::streamsize(image.size()));
  if (!in) error = "cannot read cartridge image " + path;
  return bool(in);
}

bool known_cart_system(const std::string& system) {
  return system == "gb" || system == "gba" || system == "sfc" || system == "fc";
}

std::unique_ptr<CartridgeUnit> make_cart_unit(const std::string& system, std::vector<uint8_t>& rom, const Serial& serial,
                                              uint8_t& group) {
  if (system == "gb") {
    group = sector::kGroupGb;
    return std::make_unique<GbUnit>(rom, serial);
  }
  if (system == "gba") {
    group = sector::kGroupGba;
    return std::make_unique<GbaUnit>(rom);
  }
  if (system == "sfc") {
    group = sector::kGroupSfc;
    return std::make_unique<SfcUnit>(rom);
  }
  if (system == "fc") {
    group = sector::kGroupFc;
    return std::make_unique<FcUnit>(rom, serial);
  }
  // group is left untouched here, so callers must test the pointer before using it.
  return nullptr;
}

}  // namespace z64sim
