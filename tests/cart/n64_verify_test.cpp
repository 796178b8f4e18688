// The checks of a dumped N64 image: hashes, boot chip and header checksum, known good dumps,
// byte orders and the ROM size probe.
#include <gtest/gtest.h>

#include <QStringList>
#include <cstring>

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

// Hashes the image and runs all checks on it. With the default empty table no image can be a known
// good dump, so such calls test the boot checksum alone.
N64Verification verify(const Bytes& image, const N64GoodDump* table = nullptr, size_t count = 0) {
  return n64_verify(data(image), image.size(), n64_image_hashes(data(image), image.size()), table, count);
}

TEST(N64Verify, HashesMatchTheirCheckValues) {
  const char text[] = "123456789";
  // The length 9 leaves out the terminating zero, which would change all three hashes.
  N64ImageHashes h = n64_image_hashes(reinterpret_cast<const uint8_t*>(text), 9);
  EXPECT_EQ(h.crc32, 0xCBF43926u);
  N64Verification v;
  // Only the hashes are set. The first three lines depend on nothing else, hence mid(0, 3).
  v.hashes = h;
  QStringList lines = n64_verification_lines(v);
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
    // The changing salt gives each variant different contents, so its boot code is told by the
    // CRC-32 forced into it and not by shared bytes.
    Bytes image = make_image(c, kImageSize, uint32_t(i + 1));
    // Compares addresses: the result must point at the entry in n64_cic_variants itself, not at a
    // copy.
    EXPECT_EQ(n64_find_cic(data(image), image.size()), &c);
    N64Verification v = verify(image);
    EXPECT_EQ(v.boot, N64BootVerdict::kOk);
    // Index 3 is the boot line, after the three hash lines.
    EXPECT_EQ(n64_verification_lines(v)[3], QString("Boot checksum: OK (CIC ") + c.name + ")");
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
  // The shortest image the checksum accepts. 0x40000 words of 4 bytes make the megabyte. For 6102,
  // adding the seed that often to itself gives 0xF8CA4DDC + 0x37700000 = 0x303A4DDC in 32 bits,
  // the second word expected above.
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
  // An equal first word also shows that the changed byte lies outside the summed data; it acts
  // through the key alone.
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  // One word less than the required length must be refused, not summed in part.
  EXPECT_FALSE(n64_boot_checksum(data(image), kN64ChecksumEnd - 4, cic("6102"), after));
}

TEST(N64Verify, VerdictsOfGoodCorruptedShortAndUnknownImages) {
  const Bytes good = make_image(cic("6102"), kImageSize);
  struct Case {
    const char* name;
    // As 0 means no change, a case cannot damage byte 0 of the image.
    size_t flip;  // offset of a byte to change, or 0 for none
    size_t length;
    N64BootVerdict boot;
    // nullptr where the line quotes the header and computed words; those cases are checked by the
    // start of the line instead.
    const char* line;
  } cases[] = {
      {"good", 0, kImageSize, N64BootVerdict::kOk, "Boot checksum: OK (CIC 6102)"},
      {"corrupted word in the checksummed megabyte", 0x80000, kImageSize, N64BootVerdict::kMismatch, nullptr},
      {"corrupted header word", kN64HeaderCrc2At + 3, kImageSize, N64BootVerdict::kMismatch, nullptr},
      {"corrupted past the checksummed megabyte", kN64ChecksumEnd + 8, kImageSize, N64BootVerdict::kOk,
       "Boot checksum: OK (CIC 6102)"},
      {"corrupted boot code", 0x800, kImageSize, N64BootVerdict::kUnknownBootCode, "Boot checksum: unknown boot code"},
      {"image ends inside the checksummed megabyte", 0, kMiB, N64BootVerdict::kTooShort,
       "Boot checksum: MISMATCH (CIC 6102: the image ends before the checksummed megabyte does)"},
      {"image ends inside the boot code", 0, 0x800, N64BootVerdict::kUnknownBootCode, "Boot checksum: unknown boot code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cut comes before the flip, so a flip offset must be below the case's length.
    Bytes image(good.begin(), good.begin() + c.length);
    if (c.flip) image[c.flip] ^= 0x10;
    N64Verification v = verify(image);
    EXPECT_EQ(v.boot, c.boot);
    QString line = n64_verification_lines(v)[3];
    if (c.line) {
      EXPECT_EQ(line, c.line);
    }
    if (c.boot == N64BootVerdict::kMismatch) {
      EXPECT_TRUE(line.startsWith("Boot checksum: MISMATCH (CIC 6102: header ")) << line.toStdString();
      // One differing word is enough for a mismatch. The flip at 0x80000 alters the computed
      // words, while the flip at kN64HeaderCrc2At + 3 alters the stored one.
      EXPECT_FALSE(v.header[0] == v.computed[0] && v.header[1] == v.computed[1]);
    }
  }
}

TEST(N64Verify, KnownGoodDumpsAreFoundByMd5WithAHintOtherwise) {
  const Bytes good = make_image(cic("6105"), kImageSize, 7);
  // Same chip but another salt: the boot checksum is right and the MD5 is not listed, which is how
  // an unlisted revision looks.
  Bytes revision = make_image(cic("6105"), kImageSize, 8);
  Bytes bad = good;
  // Offset 0x2000 lies in the checksummed megabyte, so the image fails both checks and gets the
  // bad-read hint instead of the revision hint.
  bad[0x2000] ^= 1;
  N64GoodDump table[1] = {{{}, "Synthetic Cart (U) [!]"}};
  memcpy(table[0].md5, n64_image_hashes(data(good), good.size()).md5, 16);

  N64Verification v = verify(good, table, 1);
  EXPECT_TRUE(v.good_dump());
  EXPECT_EQ(n64_verification_lines(v).mid(3), (QStringList{"Boot checksum: OK (CIC 6105)",
                                                           "Known good dump: Synthetic Cart (U) [!]"}));
  v = verify(revision, table, 1);
  EXPECT_FALSE(v.good_dump());
  EXPECT_EQ(n64_verification_lines(v)[4],
            "Not a known good dump: the boot checksum is fine, so this may be a revision or region the "
            "database does not list");
  v = verify(bad, table, 1);
  EXPECT_FALSE(v.good_dump());
  EXPECT_EQ(n64_verification_lines(v)[4], "Not a known good dump: probably a bad read; clean the contacts and dump again");
  // A listed image whose boot code is unknown is not good in both respects.
  Bytes unknown = good;
  unknown[0x100] ^= 1;
  // Lists the damaged image under its own MD5. v.good is then set by the table match, but
  // good_dump() also asks for a correct boot checksum.
  memcpy(table[0].md5, n64_image_hashes(data(unknown), unknown.size()).md5, 16);
  v = verify(unknown, table, 1);
  EXPECT_TRUE(v.good);
  EXPECT_FALSE(v.good_dump());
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

// A cartridge on an in-memory bus: the ROM, then the open bus or its start repeated.
struct Bus {
  Bytes rom;
  bool mirror = false;
  bool inserted = true;
  int reads = 0;
  // Past the ROM, or with no cartridge, each 16-bit pair reads as the low half of its own address,
  // high byte first: offsets 0x401234 and 0x401235 give 12 and 34. The result is true even then,
  // so the probe has to recognise an open bus by its contents.
  bool read(uint32_t offset, uint8_t* out, size_t length) {
    ++reads;
    for (size_t i = 0; i < length; ++i) {
      uint32_t at = offset + uint32_t(i);
      if (inserted && (at < rom.size() || mirror))
        out[i] = rom[at % rom.size()];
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
  } cases[] = {
      {"open bus past 4 MiB", 4 * kMiB, false, true, 4 << 20},
      {"mirror past 12 MiB", 12 * kMiB, true, true, 12 << 20},
      {"mirror past 1 MiB", kMiB, true, true, 1 << 20},
      {"open bus past an odd size, taken up to the next MiB", 9 * kMiB + 12345, false, true, 10 << 20},
      {"plain 64 MiB: the limit", 64 * kMiB, false, true, 64 << 20},
      {"plain 64 MiB mirrored: still the limit", 64 * kMiB, true, true, 64 << 20},
      {"no cartridge", 4 * kMiB, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bus bus;
    // Pseudo-random contents keep the ROM from looking like the open bus or like a repeat of its
    // own start.
    bus.rom = make_image(cic("6102"), c.rom_size);
    bus.mirror = c.mirror;
    bus.inserted = c.inserted;
    EXPECT_EQ(n64_probe_rom_size([&](uint32_t o, uint8_t* out, size_t n) { return bus.read(o, out, n); }), c.expected);
    // 63 is the number of 1 MiB boundaries inside the 64 MiB limit. The bound keeps the probe from
    // reading the cartridge through to find its end.
    EXPECT_LE(bus.reads, 3 + 63 + 2) << "one block per step, two more to confirm the end";
  }
  // A bus whose reads fail gives 0, the same result as an empty slot.
  EXPECT_EQ(n64_probe_rom_size([](uint32_t, uint8_t*, size_t) { return false; }), 0);
}

}  // namespace
