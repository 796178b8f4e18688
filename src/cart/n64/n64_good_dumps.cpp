// Lookup of an image's MD5 in a table of known good dumps.
#include "n64_good_dumps.h"

#include <cstring>

const N64GoodDump *n64_find_good_dump(const N64GoodDump *table, size_t count, const uint8_t md5[16]) {
  size_t low = 0, high = count;  // the entry, if any, lies in [low, high)
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    const int order = std::memcmp(table[mid].md5, md5, sizeof table[mid].md5);
    if (order == 0) return &table[mid];
    if (order < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return nullptr;
}
