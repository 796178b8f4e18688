// Known good N64 dumps: No-Intro's DAT (built in, and any newer DAT a user adds) and the good dumps
// of the emulator ROM database that No-Intro does not hold. An image is one of them when its MD5
// (and, where the entry has them, its size and SHA-1) are the entry's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "n64_byte_order.h"

// Where an entry comes from; No-Intro's dumps are the verified ones collectors file by.
enum class N64DumpSource : uint8_t { kNoIntro, kEmulatorDatabase, kUserDat };

struct N64GoodDump {
  uint8_t md5[16];
  uint8_t sha1[20];  // all zero: unknown
  uint32_t crc32;
  uint32_t size;     // 0: unknown
  uint32_t key[2];   // the header's CRC1 and CRC2 where the emulator database gives them, else 0
  N64ByteOrder order;  // the order of the image the hashes are over
  N64DumpSource source;
  const char* name;  // the database's name of the dump, UTF-8
};

// The generated table, sorted by md5 (bytewise ascending).
extern const N64GoodDump n64_good_dumps[];
extern const size_t n64_good_dump_count;

// The entry of table[0..count) (sorted by md5) whose MD5 is md5, or nullptr.
const N64GoodDump* n64_find_good_dump(const N64GoodDump* table, size_t count, const uint8_t md5[16]);

struct N64Dat;

// The known good dumps a check looks in: a generated table and the DATs a user added, whose
// entries are looked at first (a newer DAT may name a dump anew).
class N64DumpDatabase {
 public:
  explicit N64DumpDatabase(const N64GoodDump* table = n64_good_dumps, size_t count = n64_good_dump_count);
  N64DumpDatabase(const N64DumpDatabase&) = delete;
  N64DumpDatabase& operator=(const N64DumpDatabase&) = delete;

  // Adds a DAT's roms; `file` (its name) names it where a match is told.
  void add(const N64Dat& dat, const std::string& file);

  // The entry that is an image of length bytes whose hashes, taken in `order`, are md5 and sha1.
  const N64GoodDump* find(const uint8_t md5[16], const uint8_t sha1[20], size_t length, N64ByteOrder order) const;
  // Where an added entry came from: "mine.dat (Nintendo - Nintendo 64, 2027.01.01)"; "" for the
  // generated table's.
  std::string origin(const N64GoodDump* entry) const;
  // The first entry with the header key, No-Intro's before the emulator database's; or nullptr.
  const N64GoodDump* find_key(const uint32_t key[2]) const;
  // Whether an entry hashed in `order` is an image of length bytes (with that CRC-32): worth
  // hashing the image in that order. An entry whose dump the database also lists in cartridge
  // order (same name, same size; No-Intro's .v64 rows beside their .z64) does not count: the
  // cartridge-order lookup finds that image already.
  bool holds(N64ByteOrder order, size_t length) const;
  bool holds(N64ByteOrder order, size_t length, uint32_t crc32) const;

 private:
  bool in_cartridge_order_too(const N64GoodDump& entry) const;
  template <typename F>
  const N64GoodDump* first(F&& wanted) const;

  const N64GoodDump* table_;
  size_t count_;
  std::vector<N64GoodDump> added_;  // sorted by md5
  std::vector<size_t> added_from_;  // for each added entry, its DAT in origins_
  std::vector<std::string> origins_;
  std::deque<std::string> names_;   // the added entries' names; a deque keeps them in place
};
