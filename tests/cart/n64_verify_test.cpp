// The checks of a dumped N64 image: hashes, boot chip and header checksum, known good dumps,
// byte orders and the ROM size probe.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "n64_byte_order.h"
#include "n64_image_check.h"
#include "n64_images.h"
#include "n64_size_probe.h"
#include "n64_verify.h"

using namespace n64test;

namespace {

constexpr size_t kMiB = 1 << 20;
// Two MiB reach past kN64ChecksumEnd, which lies beyond 1 MiB: an image of exactly 1 MiB gets the
// verdict kTooShort below.
constexpr size_t kImageSize = 2 * kMiB;

const uint8_t* data(const Bytes& b) { return b.data(); }

const N64DumpDatabase kNoDumps(nullptr, 0);

N64Verification verify(const Bytes& image, const N64DumpDatabase& database = kNoDumps) {
  return n64_verify(data(image), image.size(), n64_image_hashes(data(image), image.size()), database);
}

const QString kMiBNote = "it covers only the first megabyte after the boot code";

// An entry of the known good dumps for an image (hashed in `order`), keyed by its header words.
N64GoodDump entry_for(const Bytes& big_endian, const char* name, N64DumpSource source = N64DumpSource::kNoIntro,
                      N64ByteOrder order = N64ByteOrder::kBigEndian) {
  Bytes image = big_endian;
  n64_reorder(image.data(), image.size(), order);
  const N64ImageHashes h = n64_image_hashes(data(image), image.size());
  N64GoodDump e{{}, {}, h.crc32, uint32_t(image.size()), {}, order, source, name};
  memcpy(e.md5, h.md5, sizeof e.md5);
  memcpy(e.sha1, h.sha1, sizeof e.sha1);
  if (order == N64ByteOrder::kBigEndian) {
    e.key[0] = get_be32(&image[kN64HeaderCrc1At]);
    e.key[1] = get_be32(&image[kN64HeaderCrc2At]);
  }
  return e;
}

TEST(N64Verify, HashesMatchTheirCheckValues) {
  const char text[] = "123456789";
  N64ImageHashes h = n64_image_hashes(reinterpret_cast<const uint8_t*>(text), 9);
  EXPECT_EQ(h.crc32, 0xCBF43926u);
  N64Verification v;
  v.hashes = h;
  QStringList lines = texts(n64_verification_lines(v));
  EXPECT_EQ(lines.mid(0, 3), (QStringList{"CRC-32: CBF43926", "MD5: 25F9E794323B453885F5181F1B624D0B",
                                          "SHA-1: F7C3BC1D808E04732ADF679965CCC34CA7AE3441"}));
}

TEST(N64Verify, HashesFollowTheArrivingPiecesAndADroppedCheckStops) {
  // The five extra bytes keep the length from being a multiple of the 64-byte blocks of MD5 and
  // SHA-1, so the unfinished last block is tested too.
  Bytes image = make_image(cic("6102"), kImageSize + 5, 3);
  const N64ImageHashes whole = n64_image_hashes(data(image), image.size());
  {
    // Uneven pieces, a repeated and a smaller count among them (as a job's closing progress).
    N64ImageCheck check(data(image), image.size());
    // Each number is the total arrived so far, not the size of a piece. The repeated 700000 adds
    // nothing, and the drop to 64 or 1 must neither take bytes back nor hash them twice.
    for (int length : {3, 700000, 700000, 64, int(kMiB) + 1, int(kImageSize), int(image.size()), 1})
      check.arrived(length);
    N64ImageHashes h = check.hashes();
    EXPECT_EQ(h.crc32, whole.crc32);
    EXPECT_EQ(0, memcmp(h.md5, whole.md5, sizeof h.md5));
    EXPECT_EQ(0, memcmp(h.sha1, whole.sha1, sizeof h.sha1));
  }
  // A job that fails midway drops its check: the threads, one of them waiting for the last
  // byte, must end without it.
  for (int arrived : {0, int(kMiB)}) {
    N64ImageCheck check(data(image), image.size());
    // The check goes out of scope right after this. With 0 the threads have had no data, with 1
    // MiB they are partway. There is no expectation to fail: a destructor that waits for the rest
    // would hang the test.
    check.arrived(arrived);
  }
}

TEST(N64Verify, EveryVariantIsToldByItsBootCodeAndItsHeaderWordsHold) {
  for (size_t i = 0; i < n64_cic_variant_count; ++i) {
    const N64CicVariant& c = n64_cic_variants[i];
    SCOPED_TRACE(c.name);
    Bytes image = make_image(c, kImageSize, uint32_t(i + 1));
    EXPECT_EQ(n64_find_cic(data(image), image.size()), &c);
    N64Verification v = verify(image);
    EXPECT_EQ(v.boot, N64BootVerdict::kOk);
    EXPECT_EQ(texts(n64_verification_lines(v))[3], QString("Boot checksum: OK (CIC ") + c.name + "; " + kMiBNote + ")");
  }
}

TEST(N64Verify, ChecksumOfAZeroMegabyteFollowsEachFold) {
  // All words 0: t6, t4, t3, t5 and t2 keep the seed, t1 gains the seed 0x40000 times.
  const struct {
    const char* chip;
    uint32_t crc1, crc2;
  } cases[] = {
      {"6102", 0xF8CA4DDC, 0x303A4DDC},  // seed, seed * 0x40001
      {"6103", 0xA3886759, 0x40EC6759},  // (seed ^ seed) + seed, (seed ^ seed) + seed * 0x40001
      {"6106", 0x04100F9E, 0x89F80F9E},  // seed * seed + seed, seed * seed + seed * 0x40001
  };
  Bytes image(kN64ChecksumEnd, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chip);
    uint32_t words[2];
    ASSERT_TRUE(n64_boot_checksum(data(image), image.size(), cic(c.chip), words));
    EXPECT_EQ(words[0], c.crc1);
    EXPECT_EQ(words[1], c.crc2);
  }
  // The 6105 key comes from the boot code, so a changed key byte changes the second word only.
  uint32_t before[2], after[2];
  ASSERT_TRUE(n64_boot_checksum(data(image), image.size(), cic("6105"), before));
  image[kN64BootCodeAt + 0x710 + 0x83] = 1;
  ASSERT_TRUE(n64_boot_checksum(data(image), image.size(), cic("6105"), after));
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  // Past the image's end the range reads as zero; an image without the whole boot code has none.
  image[kN64ChecksumEnd - 3] = 0;
  ASSERT_TRUE(n64_boot_checksum(data(image), kN64ChecksumEnd - 4, cic("6105"), before));
  EXPECT_EQ(before[0], after[0]);
  EXPECT_EQ(before[1], after[1]);
  EXPECT_FALSE(n64_boot_checksum(data(image), kN64BootCodeEnd - 1, cic("6102"), after));
}

// Each verdict on a synthetic image: the boot checksum line, the known good dump line, the verdict's
// level and line. "Synth (USA)" is the good image; the table knows its header key.
TEST(N64Verify, VerdictsOfEveryKindOfImage) {
  const Bytes good = make_image(cic("6102"), kImageSize, 7);
  const Bytes other = make_image(cic("6102"), kImageSize, 8);  // a revision no database lists
  const size_t kDemoSize = 237440;                              // a demo shorter than the checksummed range
  const Bytes demo = make_image(cic("6102"), kDemoSize, 9);
  Bytes homebrew = make_image(cic("6102"), kImageSize, 10);
  homebrew[0x800] ^= 1;  // boot code of no Nintendo chip, header still by the 6102 rule
  Bytes unfit_homebrew = homebrew;
  unfit_homebrew[kN64HeaderCrc1At] ^= 1;

  N64GoodDump table[] = {entry_for(good, "Synth (USA)"), entry_for(demo, "Demo (PD)"),
                         entry_for(homebrew, "Homebrew (World) (Unl)"),
                         entry_for(other, "Other (U) [!]", N64DumpSource::kEmulatorDatabase)};
  std::sort(std::begin(table), std::end(table), [](const N64GoodDump& a, const N64GoodDump& b) { return memcmp(a.md5, b.md5, 16) < 0; });
  const N64DumpDatabase with_other(table, std::size(table));
  // Only the good image's entry.
  const N64GoodDump synth = entry_for(good, "Synth (USA)");
  const N64DumpDatabase database(&synth, 1);

  auto changed = [](Bytes image, size_t at) {
    image[at] ^= 0x10;
    return image;
  };
  const QString ok = "Boot checksum: OK (CIC 6102; " + kMiBNote + ")";
  const QString cut_at_1mib = "Boot checksum: MISMATCH (CIC 6102: header ";
  struct Case {
    const char* name;
    Bytes image;
    const N64DumpDatabase* db;
    N64BootVerdict boot;
    QString boot_line;  // the whole line, or its start where it ends with the words
    QString good_line;
    N64DumpLevel level;
    QString verdict;    // its start
  } cases[] = {
      {"a known good dump", good, &database, N64BootVerdict::kOk, ok, "Known good dump: Synth (USA)", N64DumpLevel::kGood,
       "Verdict: good dump: it is No-Intro's \"Synth (USA)\"."},
      {"a revision no database lists", other, &database, N64BootVerdict::kOk, ok,
       "Not a known good dump: the boot checksum is fine, so this may be a revision or region the database does not list",
       N64DumpLevel::kUnverified, "Verdict: unverified: no database lists this image, so only the boot checksum"},
      {"listed by the emulator database only", other, &with_other, N64BootVerdict::kOk, ok,
       "Known good dump of the emulator database only: Other (U) [!] (No-Intro does not list it)",
       N64DumpLevel::kUnverified, "Verdict: unverified: only the emulator database lists this image (Other (U) [!])"},
      {"a bad byte in the checksummed megabyte", changed(other, 0x80000), &database, N64BootVerdict::kMismatch,
       "Boot checksum: MISMATCH (CIC 6102: header ",
       "Not a known good dump: probably a bad read; clean the contacts and dump again", N64DumpLevel::kBad,
       "Verdict: bad dump: the boot checksum fails; clean the cartridge's contacts and dump again."},
      {"a bad byte past the checksummed megabyte", changed(good, 0x180000), &database, N64BootVerdict::kOk, ok,
       "Not a known good dump: it differs from every known dump of Synth (USA) (a bad read, most likely)",
       N64DumpLevel::kBad, "Verdict: bad dump: it differs from every known dump of Synth (USA); clean"},
      {"a bad header word of a known title", changed(good, kN64HeaderCrc2At), &database, N64BootVerdict::kMismatch,
       "Boot checksum: MISMATCH (CIC 6102: header ",
       "Not a known good dump: probably a bad read; clean the contacts and dump again", N64DumpLevel::kBad,
       "Verdict: bad dump: the boot checksum fails"},
      {"a known title cut at 1 MiB", Bytes(good.begin(), good.begin() + kMiB), &database, N64BootVerdict::kMismatch,
       cut_at_1mib,
       "Not a known good dump: it is 1048576 bytes, the known dumps of Synth (USA) are 2097152 bytes: it was cut short",
       N64DumpLevel::kBad, "Verdict: bad dump: the image is shorter than the cartridge's ROM; dump again at its full size."},
      {"a listed demo shorter than the checksummed range", demo, &with_other, N64BootVerdict::kOk,
       "Boot checksum: OK (CIC 6102; the image is 237440 bytes, checked padded with zeros; " + kMiBNote + ")",
       "Known good dump: Demo (PD)", N64DumpLevel::kGood, "Verdict: good dump"},
      {"homebrew whose header fits a chip's rule", homebrew, &database, N64BootVerdict::kNotNintendo,
       "Boot checksum: boot code not made by Nintendo (homebrew?), but the header fits the CIC 610",
       "Not a known good dump: no database lists this image", N64DumpLevel::kUnverified,
       "Verdict: unverified: the boot code is not Nintendo's and no database lists this image"},
      {"homebrew whose header fits no rule", unfit_homebrew, &database, N64BootVerdict::kNotNintendo,
       "Boot checksum: boot code not made by Nintendo (homebrew?): the header checksum cannot be checked",
       "Not a known good dump: no database lists this image", N64DumpLevel::kUnverified, "Verdict: unverified"},
      {"a made-up boot code under a known title's header", changed(good, 0x800), &database,
       N64BootVerdict::kNotNintendo, "Boot checksum: boot code not made by Nintendo (homebrew?), but the header fits",
       "Not a known good dump: its header names Synth (USA), but its boot code is not Nintendo's, so it is none of "
       "that title's known dumps",
       N64DumpLevel::kUnverified, "Verdict: unverified: its header names Synth (USA), but the boot code is not Nintendo's"},
      {"listed homebrew", homebrew, &with_other, N64BootVerdict::kNotNintendo, "Boot checksum: boot code not made by Nintendo",
       "Known good dump: Homebrew (World) (Unl)", N64DumpLevel::kGood, "Verdict: good dump"},
      // A file that starts with no N64 header in any byte order (a PNG, a read of a dead contact).
      {"no N64 image", [&] { Bytes png = good; png[0] = 0x89; png[1] = 'P'; png[2] = 'N'; png[3] = 'G'; return png; }(),
       &database, N64BootVerdict::kNoN64Image,
       "Boot checksum: not checked: the image starts with 89504E47, not with an N64 header",
       "Not a known good dump: no database lists this image", N64DumpLevel::kBad,
       "Verdict: bad dump: this is no N64 image"},
      {"an image that ends inside the boot code", Bytes(good.begin(), good.begin() + 0x800), &database,
       N64BootVerdict::kNoBootCode, "Boot checksum: the image ends before its boot code does",
       "Not a known good dump: no database lists this image", N64DumpLevel::kBad,
       "Verdict: bad dump: the image is shorter than the cartridge's ROM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    N64Verification v = verify(c.image, *c.db);
    EXPECT_EQ(v.boot, c.boot);
    QStringList lines = texts(n64_verification_lines(v));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[3].startsWith(c.boot_line)) << lines[3].toStdString();
    EXPECT_EQ(lines[4], c.good_line);
    EXPECT_EQ(v.level(), c.level);
    EXPECT_EQ(v.good_dump(), c.level == N64DumpLevel::kGood);
    const QString verdict = text(n64_verdict_line(v));
    EXPECT_TRUE(verdict.startsWith(c.verdict)) << verdict.toStdString();
    // Cleaning advice only where a known chip's checksum fails or a known title's dump differs.
    const bool advice = (lines + QStringList{verdict}).join('\n').contains("clean");
    EXPECT_EQ(advice, c.level == N64DumpLevel::kBad && c.boot != N64BootVerdict::kNoBootCode && !verdict.contains("shorter"));
  }
}

TEST(N64Verify, AnEntryHashedByteSwappedNamesTheImageInCartridgeOrder) {
  const Bytes image = make_image(cic("6103"), kImageSize, 11);
  N64GoodDump swapped = entry_for(image, "Swapped (Europe)", N64DumpSource::kUserDat, N64ByteOrder::kByteSwapped);
  const N64DumpDatabase database(&swapped, 1);
  N64Verification v = verify(image, database);
  EXPECT_EQ(v.good, &swapped);
  EXPECT_EQ(texts(n64_verification_lines(v))[4], "Known good dump: Swapped (Europe)");
  // Another size, or another image of that size, is not it.
  EXPECT_EQ(verify(Bytes(image.begin(), image.end() - 4), database).good, nullptr);
  EXPECT_EQ(verify(make_image(cic("6103"), kImageSize, 12), database).good, nullptr);
  // Beside its cartridge-order twin (same name and size) a byte-swapped row is that image again:
  // the image is not hashed in its order, the twin names it.
  N64GoodDump twins[] = {entry_for(image, "Swapped (Europe)"), swapped};
  std::sort(std::begin(twins), std::end(twins), [](const N64GoodDump& a, const N64GoodDump& b) { return memcmp(a.md5, b.md5, 16) < 0; });
  const N64DumpDatabase with_twin(twins, 2);
  EXPECT_FALSE(with_twin.holds(N64ByteOrder::kByteSwapped, kImageSize));
  v = verify(image, with_twin);
  ASSERT_NE(v.good, nullptr);
  EXPECT_EQ(v.good->order, N64ByteOrder::kBigEndian);
}

TEST(N64ByteOrder, OrdersAreToldByTheFirstWordAndConvertBothWays) {
  // Nine bytes are two 32-bit words and one left over; the last byte, 05, must stay in place in
  // each order.
  const Bytes z64 = {0x80, 0x37, 0x12, 0x40, 0x01, 0x02, 0x03, 0x04, 0x05};
  const struct {
    N64ByteOrder order;
    Bytes image;
  } cases[] = {
      {N64ByteOrder::kBigEndian, z64},
      {N64ByteOrder::kByteSwapped, {0x37, 0x80, 0x40, 0x12, 0x02, 0x01, 0x04, 0x03, 0x05}},
      {N64ByteOrder::kWordSwapped, {0x40, 0x12, 0x37, 0x80, 0x04, 0x03, 0x02, 0x01, 0x05}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(n64_byte_order(c.image.data(), c.image.size()), c.order);
    Bytes b = c.image;
    n64_reorder(b.data(), b.size(), c.order);
    EXPECT_EQ(b, z64);
    // Applying the same order a second time restores the input, so one function converts both
    // ways.
    n64_reorder(b.data(), b.size(), c.order);
    EXPECT_EQ(b, c.image);
  }
  const Bytes other = {0x12, 0x34, 0x56, 0x78};
  // An unknown first word counts as big-endian, the order that needs no rearranging.
  EXPECT_EQ(n64_byte_order(other.data(), other.size()), N64ByteOrder::kBigEndian);
}

// A cartridge on an in-memory bus: the ROM, then the open bus, or (mirror) the ROM again as its
// power-of-two chips repeat: each within its window, the whole within the next power of two.
size_t in_chips(uint64_t at, size_t size) {
  size_t window = 1;
  while (window < size) window <<= 1;
  at %= window;
  return at < size ? size_t(at) : window / 2 + in_chips(at - window / 2, size - window / 2);
}

struct Bus {
  Bytes rom;
  bool mirror = false;
  bool inserted = true;
  int reads = 0;
  bool read(uint32_t offset, uint8_t* out, size_t length) {
    ++reads;
    for (size_t i = 0; i < length; ++i) {
      uint32_t at = offset + uint32_t(i);
      if (inserted && (at < rom.size() || mirror))
        out[i] = rom[in_chips(at, rom.size())];
      else
        out[i] = (at & 1) ? uint8_t(at & ~1u) : uint8_t(at >> 8);
    }
    return true;
  }
};

TEST(N64SizeProbe, FindsTheEndOfPlainOpenBusAndMirroringCartridges) {
  const struct {
    const char* name;
    size_t rom_size;
    bool mirror, inserted;
    int32_t expected;
    bool at_limit;
  } cases[] = {
      {"open bus past 4 MiB", 4 * kMiB, false, true, 4 << 20, false},
      {"open bus past 12 MiB", 12 * kMiB, false, true, 12 << 20, false},
      {"mirror past 1 MiB", kMiB, true, true, 1 << 20, false},
      {"mirror past 8 MiB", 8 * kMiB, true, true, 8 << 20, false},
      {"mirror of 8 + 4 MiB chips", 12 * kMiB, true, true, 12 << 20, false},
      {"mirror of 16 + 4 MiB chips", 20 * kMiB, true, true, 20 << 20, false},
      {"mirror of 32 + 8 MiB chips", 40 * kMiB, true, true, 40 << 20, false},
      {"mirror of 8 + 4 + 2 + 1 MiB chips", 15 * kMiB, true, true, 15 << 20, false},
      {"open bus past an odd size, taken up to the next MiB", 9 * kMiB + 12345, false, true, 10 << 20, false},
      {"mirror past an odd size, taken up to the next MiB", 9 * kMiB + 12345, true, true, 10 << 20, false},
      {"plain 64 MiB", 64 * kMiB, false, true, 64 << 20, false},
      {"plain 64 MiB mirrored", 64 * kMiB, true, true, 64 << 20, false},
      {"no end up to the limit", 80 * kMiB, false, true, 64 << 20, true},
      {"no cartridge", 4 * kMiB, false, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bus bus;
    bus.rom = make_image(cic("6102"), c.rom_size);
    bus.mirror = c.mirror;
    bus.inserted = c.inserted;
    const N64SizeProbe probe = n64_probe_rom_size([&](uint32_t o, uint8_t* out, size_t n) { return bus.read(o, out, n); });
    EXPECT_EQ(probe.size, c.expected);
    EXPECT_EQ(probe.at_limit, c.at_limit);
    // One block per step, two more to confirm the end; inside a power of two, at most six blocks
    // for each halving of a window.
    EXPECT_LE(bus.reads, 3 + 64 + 2 + 6 * 6 * 5) << "reads";
  }
  EXPECT_EQ(n64_probe_rom_size([](uint32_t, uint8_t*, size_t) { return false; }).size, 0);
  // A read that fails while the chips are sized fails the probe.
  Bus bus;
  bus.rom = make_image(cic("6102"), 12 * kMiB);
  bus.mirror = true;
  auto failing = [&](uint32_t o, uint8_t* out, size_t n) { return o < (14u << 20) && bus.read(o, out, n); };
  EXPECT_EQ(n64_probe_rom_size(failing).size, 0);
}

}  // namespace
