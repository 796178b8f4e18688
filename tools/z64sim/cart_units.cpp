/*
 * Finds the unit for a cartridge system by name and gives units shared help with loading an image,
 * serving its bytes and deciphering a payload block. The lookup table is expanded from the shared
 * system rows, and make_cart_unit hands the image and serial number to the maker in the matching
 * row.
 */
#include "cart_units.h"

#include <algorithm>
#include <cstring>
#include <fstream>


namespace z64sim {

void serve_image(const std::vector<uint8_t>& image, uint64_t offset, uint8_t* out, size_t length) {
  // The offset is tested first because the unsigned subtraction would wrap past the end. For a
  // 100-byte image, offset 90 and length 20 copy 10 bytes and leave 10 to fill.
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

namespace {
// The simulator's column of the system rows: a unit for the inserted cartridge.
struct CartSystem {
  const char* name;
  uint8_t group;
  std::unique_ptr<CartridgeUnit> (*make)(std::vector<uint8_t>& rom, const Serial& serial);
};

// Each shared row also carries host_init, which is dropped here.
#define Z64_SIM_ROW(name, group, host_init, make_unit) {name, group, make_unit},
const CartSystem kCartSystems[] = {Z64_CART_SYSTEMS(Z64_SIM_ROW)};
#undef Z64_SIM_ROW

const CartSystem* find_system(const std::string& name) {
  for (const CartSystem& s : kCartSystems)
    if (name == s.name) return &s;
  return nullptr;
}
}  // namespace

bool known_cart_system(const std::string& system) { return find_system(system) != nullptr; }

std::unique_ptr<CartridgeUnit> make_cart_unit(const std::string& system, std::vector<uint8_t>& rom, const Serial& serial,
                                              uint8_t& group) {
  const CartSystem* row = find_system(system);
  // An unknown name leaves group unchanged, so callers must test the pointer before using it.
  if (!row) return nullptr;
  group = row->group;
  return row->make(rom, serial);
}

}  // namespace z64sim
