// Lookup of an image in the known good dumps.
#include "n64_good_dumps.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "n64_dat.h"

// Each round halves [low, high), so the table must ascend in memcmp order or an entry that is
// there can be missed. Where several entries share an MD5, whichever the halving meets first is
// returned, not necessarily the earliest. A count of 0 gives nullptr without reading the table.
const N64GoodDump* n64_find_good_dump(const N64GoodDump* table, size_t count, const uint8_t md5[16]) {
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

N64DumpDatabase::N64DumpDatabase(const N64GoodDump* table, size_t count) : table_(table), count_(count) {}

// Merges the DAT's roms with the earlier added entries and rebuilds added_ and added_from_ as
// parallel arrays. A pointer into added_ got from an earlier lookup is no longer good afterwards,
// so add every DAT before keeping results.
void N64DumpDatabase::add(const N64Dat& dat, const std::string& file) {
  std::string described = dat.name;
  if (!dat.version.empty()) described += (described.empty() ? "" : ", ") + dat.version;
  origins_.push_back(described.empty() ? file : file + " (" + described + ")");
  std::vector<std::pair<N64GoodDump, size_t>> all;
  for (size_t i = 0; i < added_.size(); ++i) all.emplace_back(added_[i], added_from_[i]);
  for (const N64DatRom& rom : dat.roms) {
    // The name goes into the deque first because the entry holds only its c_str(). The zero key
    // set below keeps added entries out of find_key(), which refuses a zero key.
    names_.push_back(rom.name);
    N64GoodDump entry{{}, {}, rom.crc32, rom.size, {0, 0}, rom.order, N64DumpSource::kUserDat, names_.back().c_str()};
    std::memcpy(entry.md5, rom.md5, sizeof entry.md5);
    std::memcpy(entry.sha1, rom.sha1, sizeof entry.sha1);
    all.emplace_back(entry, origins_.size() - 1);
  }
  // Sorting pairs moves each entry together with its origin index. Being stable, the sort leaves
  // entries of equal MD5 in the order they were added.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    return std::memcmp(a.first.md5, b.first.md5, sizeof a.first.md5) < 0;
  });
  added_.clear();
  added_from_.clear();
  for (const auto& [entry, from] : all) {
    added_.push_back(entry);
    added_from_.push_back(from);
  }
}

std::string N64DumpDatabase::origin(const N64GoodDump* entry) const {
  // std::less orders pointers even into different arrays, where a plain < promises nothing; an
  // entry of the generated table thus falls outside the range and gets "".
  const std::less<const N64GoodDump*> before;
  if (added_.empty() || before(entry, added_.data()) || !before(entry, added_.data() + added_.size())) return {};
  return origins_[added_from_[size_t(entry - added_.data())]];
}

const N64GoodDump* N64DumpDatabase::find(const uint8_t md5[16], const uint8_t sha1[20], size_t length,
                                         N64ByteOrder order) const {
  static const uint8_t kNoSha1[20] = {};
  auto is = [&](const N64GoodDump* e) {
    return e && e->order == order && (e->size == 0 || e->size == length) &&
           (std::memcmp(e->sha1, kNoSha1, sizeof kNoSha1) == 0 || std::memcmp(e->sha1, sha1, sizeof e->sha1) == 0);
  };
  // An added entry that shares the MD5 but fails the other tests does not end the search; the
  // built-in table is still asked.
  const N64GoodDump* added = n64_find_good_dump(added_.data(), added_.size(), md5);
  if (is(added)) return added;
  const N64GoodDump* built_in = n64_find_good_dump(table_, count_, md5);
  return is(built_in) ? built_in : nullptr;
}

template <typename F>
const N64GoodDump* N64DumpDatabase::first(F&& wanted) const {
  for (const N64GoodDump& e : added_)
    if (wanted(e)) return &e;
  const N64GoodDump* end = table_ + count_;
  const N64GoodDump* it = std::find_if(table_, end, wanted);
  return it == end ? nullptr : it;
}

const N64GoodDump* N64DumpDatabase::find_key(const uint32_t key[2]) const {
  // Entries without a key store zeros, so a zero header key would match the first of them.
  if (key[0] == 0 && key[1] == 0) return nullptr;
  auto has_key = [&](const N64GoodDump& e) { return e.key[0] == key[0] && e.key[1] == key[1]; };
  const N64GoodDump* verified = first([&](const N64GoodDump& e) { return has_key(e) && e.source != N64DumpSource::kEmulatorDatabase; });
  return verified ? verified : first(has_key);
}

bool N64DumpDatabase::in_cartridge_order_too(const N64GoodDump& entry) const {
  return first([&](const N64GoodDump& e) {
           return e.order == N64ByteOrder::kBigEndian && e.size == entry.size && std::strcmp(e.name, entry.name) == 0;
         }) != nullptr;
}

// The nested scan for a cartridge-order twin comes last, so it runs only for entries that already
// fit in order and size.
bool N64DumpDatabase::holds(N64ByteOrder order, size_t length) const {
  return first([&](const N64GoodDump& e) {
           return e.order == order && e.size == length && !in_cartridge_order_too(e);
         }) != nullptr;
}

bool N64DumpDatabase::holds(N64ByteOrder order, size_t length, uint32_t crc32) const {
  return first([&](const N64GoodDump& e) {
           return e.order == order && e.size == length && e.crc32 == crc32 && !in_cartridge_order_too(e);
         }) != nullptr;
}
