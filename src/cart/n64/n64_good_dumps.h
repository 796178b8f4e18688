// Good N64 dumps known to the emulator ROM database: the MD5 of each image in big-endian order.
#pragma once
#include <cstddef>
#include <cstdint>

struct N64GoodDump {
    uint8_t md5[16];   // over the big-endian image, as the dumper delivers it
    const char *name;  // the database's name of the dump, UTF-8
};

// The generated table, sorted by md5 (bytewise ascending).
extern const N64GoodDump n64_good_dumps[];
extern const size_t n64_good_dump_count;

// The entry of table[0..count) (sorted by md5) whose MD5 is md5, or nullptr.
const N64GoodDump *n64_find_good_dump(const N64GoodDump *table, size_t count, const uint8_t md5[16]);
