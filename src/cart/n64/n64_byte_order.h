// The three byte orders N64 images are kept in, and the conversion between them.
#pragma once
#include <cstddef>
#include <cstdint>

enum class N64ByteOrder {
  kBigEndian,    // .z64: cartridge order, as the dumper delivers it
  kByteSwapped,  // .v64: the bytes of every 16-bit pair exchanged
  kWordSwapped,  // .n64: every 32-bit word little-endian
};

// Every N64 image in cartridge order starts with it (the first header word, 80 37 12 40).
constexpr uint8_t kN64FirstByte = 0x80;

// The order of an image, told by where the 0x80 of the first header word lies; anything else is
// taken as cartridge order.
N64ByteOrder n64_byte_order(const uint8_t* image, size_t length);

// Converts in place between cartridge order and `order` (each conversion is its own inverse); the
// bytes of a last incomplete pair or word stay as they are.
void n64_reorder(uint8_t* image, size_t length, N64ByteOrder order);
