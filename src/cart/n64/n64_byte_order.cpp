/*
 * Tells an N64 image's byte order from its first four bytes and converts it by swapping bytes in
 * place.
 */
#include "n64_byte_order.h"

#include <utility>

N64ByteOrder n64_byte_order(const uint8_t* image, size_t length) {
  // The header word reads 37 80 40 12 when byte-swapped and 40 12 37 80 when word-swapped.
  if (length >= 4 && image[0] != kN64FirstByte) {
    if (image[1] == kN64FirstByte) return N64ByteOrder::kByteSwapped;
    if (image[3] == kN64FirstByte) return N64ByteOrder::kWordSwapped;
  }
  return N64ByteOrder::kBigEndian;
}

void n64_reorder(uint8_t* image, size_t length, N64ByteOrder order) {
  if (order == N64ByteOrder::kByteSwapped) {
    for (size_t i = 0; i + 2 <= length; i += 2) std::swap(image[i], image[i + 1]);
  } else if (order == N64ByteOrder::kWordSwapped) {
    for (size_t i = 0; i + 4 <= length; i += 4) {
      std::swap(image[i], image[i + 3]);
      std::swap(image[i + 1], image[i + 2]);
    }
  }
}
