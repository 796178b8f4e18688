#include "n64_verify.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

#include "byte_order.h"
#include "crc32.h"
#include "n64_image_check.h"

// The CRC-32 values of the boot code are those the emulators and flash carts identify the chips by;
// each seed is the chip's seed byte times 0x5D588B65, plus 1.
const N64CicVariant n64_cic_variants[] = {
    {"6101", 0x6170A4A1, 0xF8CA4DDC, N64Fold::kXor, false},
    {"6102", 0x90BB6CB5, 0xF8CA4DDC, N64Fold::kXor, false},  // also 7101
    {"7102", 0x009E9EA3, 0xF8CA4DDC, N64Fold::kXor, false},
    {"6103", 0x0B050EE0, 0xA3886759, N64Fold::kXorAdd, false},  // also 7103
    {"6105", 0x98BC2C86, 0xDF26F436, N64Fold::kXor, true},      // also 7105
    {"6106", 0xACC8580A, 0x1FEA617A, N64Fold::kMulAdd, false},  // also 7106
};
const size_t n64_cic_variant_count = std::size(n64_cic_variants);

namespace {

// The 6105 boot code keys one sum with a 256-byte window of itself.
constexpr size_t kBootKeyAt = kN64BootCodeAt + 0x710;
constexpr size_t kBootKeySize = 0x100;

uint32_t rotl(uint32_t v, uint32_t n) {
  n &= 31;
  return n ? (v << n) | (v >> (32 - n)) : v;
}

QString tr(const char* text) { return QCoreApplication::translate("MainTab", text); }

QString hex(const uint8_t* bytes, size_t length) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), int(length)).toHex().toUpper());
}

QString hex32(uint32_t value) { return QString("%1").arg(value, 8, 16, QChar('0')).toUpper(); }

QString boot_line(const N64Verification& v) {
  QString chip = v.cic ? tr("CIC ") + v.cic->name : QString();
  switch (v.boot) {
    case N64BootVerdict::kOk:
      return tr("Boot checksum: OK (") + chip + ")";
    case N64BootVerdict::kMismatch:
      return tr("Boot checksum: MISMATCH (") + chip + tr(": header ") + hex32(v.header[0]) + " " +
             hex32(v.header[1]) + tr(", computed ") + hex32(v.computed[0]) + " " + hex32(v.computed[1]) + ")";
    case N64BootVerdict::kTooShort:
      return tr("Boot checksum: MISMATCH (") + chip + tr(": the image ends before the checksummed megabyte does)");
    case N64BootVerdict::kUnknownBootCode:
      break;
  }
  return tr("Boot checksum: unknown boot code");
}

QString good_dump_line(const N64Verification& v) {
  if (v.good) return tr("Known good dump: ") + QString::fromUtf8(v.good->name);
  if (v.boot == N64BootVerdict::kOk)
    return tr("Not a known good dump: the boot checksum is fine, so this may be a revision or region "
              "the database does not list");
  return tr("Not a known good dump: probably a bad read; clean the contacts and dump again");
}

}  // namespace

N64ImageHashes n64_image_hashes(const uint8_t* image, size_t length) { return N64ImageCheck(image, length).hashes(); }

const N64CicVariant* n64_find_cic(const uint8_t* image, size_t length) {
  if (length < kN64BootCodeEnd) return nullptr;
  auto crc = uint32_t(crc32_get(image + kN64BootCodeAt, int(kN64BootCodeEnd - kN64BootCodeAt)));
  const N64CicVariant* end = n64_cic_variants + n64_cic_variant_count;
  const N64CicVariant* it = std::find_if(n64_cic_variants, end, [crc](const N64CicVariant& v) { return v.boot_crc32 == crc; });
  return it == end ? nullptr : it;
}

bool n64_boot_checksum(const uint8_t* image, size_t length, const N64CicVariant& cic, uint32_t words[2]) {
  if (length < kN64ChecksumEnd) return false;
  uint32_t t1 = cic.seed, t2 = cic.seed, t3 = cic.seed, t4 = cic.seed, t5 = cic.seed, t6 = cic.seed;
  for (size_t i = kN64ChecksumAt; i < kN64ChecksumEnd; i += 4) {
    uint32_t d = bytes::get_be32(image + i);
    if (t6 + d < t6) ++t4;  // t4 counts the carries out of t6
    t6 += d;
    t3 ^= d;
    uint32_t r = rotl(d, d);
    t5 += r;
    t2 ^= (t2 > d) ? r : (t6 ^ d);
    t1 += (cic.boot_code_key ? bytes::get_be32(image + kBootKeyAt + (i & (kBootKeySize - 1))) : t5) ^ d;
  }
  switch (cic.fold) {
    case N64Fold::kXor:
      words[0] = t6 ^ t4 ^ t3;
      words[1] = t5 ^ t2 ^ t1;
      break;
    case N64Fold::kXorAdd:
      words[0] = (t6 ^ t4) + t3;
      words[1] = (t5 ^ t2) + t1;
      break;
    case N64Fold::kMulAdd:
      words[0] = t6 * t4 + t3;
      words[1] = t5 * t2 + t1;
      break;
  }
  return true;
}

N64Verification n64_verify(const uint8_t* image, size_t length, const N64ImageHashes& hashes,
                           const N64GoodDump* table, size_t count) {
  N64Verification v;
  v.hashes = hashes;
  v.good = n64_find_good_dump(table, count, hashes.md5);
  v.cic = n64_find_cic(image, length);
  if (!v.cic) return v;
  v.header[0] = bytes::get_be32(image + kN64HeaderCrc1At);
  v.header[1] = bytes::get_be32(image + kN64HeaderCrc2At);
  if (!n64_boot_checksum(image, length, *v.cic, v.computed)) {
    v.boot = N64BootVerdict::kTooShort;
    return v;
  }
  bool same = v.computed[0] == v.header[0] && v.computed[1] == v.header[1];
  v.boot = same ? N64BootVerdict::kOk : N64BootVerdict::kMismatch;
  return v;
}

QStringList n64_check_lines(const uint8_t* image, size_t length) { return N64ImageCheck(image, length).lines(); }

QStringList n64_verification_lines(const N64Verification& v) {
  return {
      tr("CRC-32: ") + hex32(v.hashes.crc32),
      tr("MD5: ") + hex(v.hashes.md5, sizeof v.hashes.md5),
      tr("SHA-1: ") + hex(v.hashes.sha1, sizeof v.hashes.sha1),
      boot_line(v),
      good_dump_line(v),
  };
}
