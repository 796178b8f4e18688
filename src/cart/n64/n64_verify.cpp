/*
 * Judges a finished N64 image in two ways: its hashes are looked up among the known dumps, and the
 * header's checksum is recomputed with a rule chosen by the CRC-32 of the boot code. n64_verify
 * does both and gathers the findings in an N64Verification. level() condenses that record, and the
 * line builders turn it into text without needing the image again. The record points into the
 * database, which must outlive it and stay unchanged meanwhile.
 */
#include "n64_verify.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

#include "byte_order.h"
#include "crc32.h"
#include "digest.h"
#include "n64_byte_order.h"
#include "n64_image_check.h"
#include "text_utf8.h"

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
// Must stay a power of two: the checksum loop wraps into the window by masking with kBootKeySize -
// 1.
constexpr size_t kBootKeySize = 0x100;

// Only the low five bits of n count, so a whole data word can be passed as the distance: 0x21
// rotates by 1. Zero is handled apart because shifting a 32-bit value by 32 is undefined.
uint32_t rotl(uint32_t v, uint32_t n) {
  n &= 31;
  return n ? (v << n) | (v >> (32 - n)) : v;
}

std::string hex(const uint8_t* bytes, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", bytes[i]);
    out += text;
  }
  return out;
}

std::string hex32(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

UserText mib_note() { return Z64_TR("MainTab", "it covers only the first megabyte after the boot code"); }

// Empty for an image that needed no padding, so callers can join it in unconditionally.
UserText padding_note(const N64Verification& v) {
  return v.padded ? Z64_TR("MainTab", "the image is %1 bytes, checked padded with zeros; ").arg(v.length) : UserText();
}

// The chips that share a variant's rule, "6101/6102".
std::string rule_names(const N64CicVariant& cic) {
  // Compares just what enters the arithmetic, not the boot code's CRC-32. The 6101, 6102 and 7102
  // rows agree in seed, fold and key use, so any of them gives "6101/6102/7102".
  std::string names;
  for (size_t i = 0; i < n64_cic_variant_count; ++i) {
    const N64CicVariant& other = n64_cic_variants[i];
    if (other.seed == cic.seed && other.fold == cic.fold && other.boot_code_key == cic.boot_code_key)
      names += (names.empty() ? "" : "/") + std::string(other.name);
  }
  return names;
}

// The kOk and kMismatch cases use v.cic without a test; n64_verify sets those verdicts only after
// it has found the variant.
UserText boot_line(const N64Verification& v) {
  switch (v.boot) {
    case N64BootVerdict::kOk:
      return Z64_TR("MainTab", "Boot checksum: OK (CIC ") + v.cic->name + "; " + padding_note(v) + mib_note() + ")";
    case N64BootVerdict::kMismatch:
      return Z64_TR("MainTab", "Boot checksum: MISMATCH (CIC ") + v.cic->name + Z64_TR("MainTab", ": header ") +
             hex32(v.header[0]) + " " + hex32(v.header[1]) + Z64_TR("MainTab", ", computed ") + hex32(v.computed[0]) +
             " " + hex32(v.computed[1]) + "; " + padding_note(v) + mib_note() + ")";
    case N64BootVerdict::kNotNintendo:
      if (v.cic)
        return Z64_TR(
                   "MainTab",
                   "Boot checksum: boot code not made by Nintendo (homebrew?), but the header fits the CIC %1 rule (")
                   .arg(rule_names(*v.cic)) +
               padding_note(v) + mib_note() + ")";
      return Z64_TR("MainTab",
                    "Boot checksum: boot code not made by Nintendo (homebrew?): the header checksum cannot be checked");
    case N64BootVerdict::kNoN64Image:
      return Z64_TR("MainTab", "Boot checksum: not checked: the image starts with %1, not with an N64 header (80 37 12 40 "
                    "in one of its byte orders)")
          .arg(hex32(v.first_word));
    case N64BootVerdict::kNoBootCode:
      break;
  }
  return Z64_TR("MainTab", "Boot checksum: the image ends before its boot code does");
}

std::string name(const N64GoodDump* entry) { return entry->name; }

// A DAT's path is bytes, as file names are; shown as UTF-8 (the encoding of the system's file names).
std::string file_name_text(const std::string& path) { return text_to_utf8("UTF-8", path.data(), path.size()); }

// The title's known dumps are longer than the image: it was cut short.
bool cut_short(const N64Verification& v) { return v.title && v.title->size > v.length; }

// The header names a title whose known dumps all carry a Nintendo boot code: an image with another
// one is no read of them, good or bad.
bool differs_from_title(const N64Verification& v) { return v.title && v.boot != N64BootVerdict::kNotNintendo; }

// The order of the tests matters, as each one relies on the earlier ones having failed. A 4 MiB
// read of an 8 MiB title also differs from that title's dumps, so the cut is tested first to name
// the real cause. Past differs_from_title, a title can remain only with a boot code that is not
// Nintendo's.
UserText good_dump_line(const N64Verification& v) {
  if (v.good && v.good->source == N64DumpSource::kEmulatorDatabase)
    return Z64_TR("MainTab", "Known good dump of the emulator database only: ") + name(v.good) +
           Z64_TR("MainTab", " (No-Intro does not list it)");
  if (v.good) return Z64_TR("MainTab", "Known good dump: ") + name(v.good);
  if (cut_short(v))
    return Z64_TR("MainTab",
                  "Not a known good dump: it is %1 bytes, the known dumps of %2 are %3 bytes: it was cut short")
        .arg(v.length)
        .arg(name(v.title))
        .arg(v.title->size);
  if (differs_from_title(v))
    return Z64_TR("MainTab", "Not a known good dump: it differs from every known dump of %1 (a bad read, most likely)")
        .arg(name(v.title));
  if (v.title)
    return Z64_TR("MainTab",
                  "Not a known good dump: its header names %1, but its boot code is not Nintendo's, so it is none of "
                  "that title's known dumps")
        .arg(name(v.title));
  if (v.boot == N64BootVerdict::kMismatch)
    return Z64_TR("MainTab", "Not a known good dump: probably a bad read; clean the contacts and dump again");
  if (v.boot == N64BootVerdict::kOk)
    return Z64_TR("MainTab",
                  "Not a known good dump: the boot checksum is fine, so this may be a revision or region "
                  "the database does not list");
  return Z64_TR("MainTab", "Not a known good dump: no database lists this image");
}

// Bytes past the end read as zero: with length 6 and at 4, the word is bytes 4 and 5 followed by
// 00 00. An offset wholly past the end gives 0.
uint32_t be32_or_zero(const uint8_t* image, size_t length, size_t at) {
  uint8_t word[4] = {};
  for (size_t i = 0; i < 4 && at + i < length; ++i) word[i] = image[at + i];
  return bytes::get_be32(word);
}

// The image's hashes in another byte order, compared with the entries hashed in that order: the
// CRC-32 first, the long sums only when it matches one.
const N64GoodDump* find_reordered(const uint8_t* image, size_t length, const N64DumpDatabase& database) {
  constexpr size_t kPiece = 1 << 16;  // a multiple of the word, so pieces reorder alone
  std::vector<uint8_t> piece(kPiece);
  auto each_piece = [&](N64ByteOrder order, const std::function<void(const uint8_t*, size_t)>& use) {
    // Each piece is reordered in a scratch copy, because n64_reorder works in place and the image
    // is const. This needs 64 KiB instead of a second whole image.
    for (size_t at = 0; at < length; at += kPiece) {
      size_t n = std::min(kPiece, length - at);
      std::copy(image + at, image + at + n, piece.begin());
      n64_reorder(piece.data(), n, order);
      use(piece.data(), n);
    }
  };
  for (N64ByteOrder order : {N64ByteOrder::kByteSwapped, N64ByteOrder::kWordSwapped}) {
    // Three filters of rising cost: no entry of this order and length means no pass over the
    // image, no matching CRC-32 means just one, and only then are MD5 and SHA-1 taken in a second.
    if (!database.holds(order, length)) continue;
    unsigned long crc = 0;
    each_piece(order, [&](const uint8_t* p, size_t n) { crc = crc32_extend(crc, p, n); });
    if (!database.holds(order, length, uint32_t(crc))) continue;
    Digest md5(DigestKind::kMd5), sha1(DigestKind::kSha1);
    each_piece(order, [&](const uint8_t* p, size_t n) {
      md5.update(p, n);
      sha1.update(p, n);
    });
    N64ImageHashes h;
    md5.finish(h.md5);
    sha1.finish(h.sha1);
    // A CRC-32 match alone proves nothing; if the long hashes disagree, the loop goes on to the
    // next order.
    if (const N64GoodDump* found = database.find(h.md5, h.sha1, length, order)) return found;
  }
  return nullptr;
}

}  // namespace

// Works for an image that is already complete: hashes() counts all bytes as arrived and waits for
// both threads.
N64ImageHashes n64_image_hashes(const uint8_t* image, size_t length) { return N64ImageCheck(image, length).hashes(); }

// Hashes exactly the boot code area and compares it with each variant's boot_crc32. nullptr means
// either that the image ends too early or that the boot code is none of the listed ones;
// n64_verify rules out the first case before it calls.
const N64CicVariant* n64_find_cic(const uint8_t* image, size_t length) {
  if (length < kN64BootCodeEnd) return nullptr;
  auto crc = uint32_t(crc32_get(image + kN64BootCodeAt, int(kN64BootCodeEnd - kN64BootCodeAt)));
  const N64CicVariant* end = n64_cic_variants + n64_cic_variant_count;
  const N64CicVariant* it = std::find_if(n64_cic_variants, end, [crc](const N64CicVariant& v) { return v.boot_crc32 == crc; });
  return it == end ? nullptr : it;
}

bool n64_boot_checksum(const uint8_t* image, size_t length, const N64CicVariant& cic, uint32_t words[2]) {
  // Besides refusing a meaningless sum, this bounds the key reads below, which do not check the
  // length themselves. On false, words is left unwritten.
  if (length < kN64BootCodeEnd) return false;
  // Six running sums start from the chip's seed and take in the area one big-endian word at a
  // time, modulo 2^32. The statements depend on each other's order: some use a sum before its
  // update, others after.
  uint32_t t1 = cic.seed, t2 = cic.seed, t3 = cic.seed, t4 = cic.seed, t5 = cic.seed, t6 = cic.seed;
  for (size_t i = kN64ChecksumAt; i < kN64ChecksumEnd; i += 4) {
    // An image that ends inside the area is summed as if padded with zeros; a word cut by the end
    // keeps the bytes it has.
    uint32_t d = i + 4 <= length ? bytes::get_be32(image + i) : be32_or_zero(image, length, i);
    // A wrapped sum is smaller than what it started from: 0xFFFFFFFF + 2 gives 1, so a carry is
    // counted. The test must come before t6 changes.
    if (t6 + d < t6) ++t4;  // t4 counts the carries out of t6
    t6 += d;
    t3 ^= d;
    // The word is rotated by its own low five bits: 0x00000004 becomes 0x00000040.
    uint32_t r = rotl(d, d);
    t5 += r;
    // The comparison needs the old t2, while the other branch needs t6 with this word already
    // added.
    t2 ^= (t2 > d) ? r : (t6 ^ d);
    // With boot_code_key the boot code window replaces t5 in this sum. The index wraps after 256
    // bytes, so the same 64 words are used over and over; without the key, t5 already includes
    // this word.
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

N64DumpLevel N64Verification::level() const {
  // A database match outranks the boot checksum: a listed image is not called bad even if its
  // checksum fails. Without a match the best level is kUnverified, because a fitting checksum
  // covers only part of the image.
  if (good) return good->source == N64DumpSource::kEmulatorDatabase ? N64DumpLevel::kUnverified : N64DumpLevel::kGood;
  if (boot == N64BootVerdict::kMismatch || boot == N64BootVerdict::kNoBootCode || boot == N64BootVerdict::kNoN64Image ||
      cut_short(*this) ||
      differs_from_title(*this))
    return N64DumpLevel::kBad;
  return N64DumpLevel::kUnverified;
}

N64Verification n64_verify(const uint8_t* image, size_t length, const N64ImageHashes& hashes,
                           const N64DumpDatabase& database) {
  N64Verification v;
  v.hashes = hashes;
  v.length = length;
  // The given hashes must be those of the image exactly as it is stored; they are compared with
  // cartridge-order entries first, and only a miss costs the reordered passes.
  v.good = database.find(hashes.md5, hashes.sha1, length, N64ByteOrder::kBigEndian);
  if (!v.good) v.good = find_reordered(image, length, database);
  v.good_origin = database.origin(v.good);
  // Comes after the database lookups on purpose of order: a byte-swapped image that a database
  // lists is still found, and level() then follows the match although boot says kNoN64Image.
  // Images under four bytes have no first word to show and leave at the next length test.
  if (length >= 4 && image[0] != kN64FirstByte) {
    v.boot = N64BootVerdict::kNoN64Image;
    v.first_word = bytes::get_be32(image);
    return v;
  }
  if (length < kN64BootCodeEnd) return v;
  v.header[0] = bytes::get_be32(image + kN64HeaderCrc1At);
  v.header[1] = bytes::get_be32(image + kN64HeaderCrc2At);
  // The title is sought only when no entry matches, so good and title are never both set.
  if (!v.good) v.title = database.find_key(v.header);
  v.padded = length < kN64ChecksumEnd;
  // Also leaves the computed words in v, which the mismatch line prints. The checksum's return
  // value can be ignored because the length was tested above.
  auto fits = [&](const N64CicVariant& cic) {
    n64_boot_checksum(image, length, cic, v.computed);
    return v.computed[0] == v.header[0] && v.computed[1] == v.header[1];
  };
  v.cic = n64_find_cic(image, length);
  if (v.cic) {
    v.boot = fits(*v.cic) ? N64BootVerdict::kOk : N64BootVerdict::kMismatch;
    return v;
  }
  v.boot = N64BootVerdict::kNotNintendo;
  const N64CicVariant* end = n64_cic_variants + n64_cic_variant_count;
  // With an unknown boot code each rule is tried until one reproduces the header's words. The
  // verdict stays kNotNintendo even then; a fit only fills v.cic, which otherwise remains nullptr.
  const N64CicVariant* rule = std::find_if(n64_cic_variants, end, fits);
  if (rule != end) v.cic = rule;
  return v;
}

std::vector<UserText> n64_verification_lines(const N64Verification& v) {
  return {
      Z64_TR("MainTab", "CRC-32: ") + hex32(v.hashes.crc32),
      Z64_TR("MainTab", "MD5: ") + hex(v.hashes.md5, sizeof v.hashes.md5),
      Z64_TR("MainTab", "SHA-1: ") + hex(v.hashes.sha1, sizeof v.hashes.sha1),
      boot_line(v),
      good_dump_line(v),
  };
}

UserText n64_boot_chip_text(const N64Verification& v) {
  switch (v.boot) {
    case N64BootVerdict::kOk:
    case N64BootVerdict::kMismatch:
      return Z64_TR("MainTab", "CIC ") + v.cic->name;
    case N64BootVerdict::kNotNintendo:
      return v.cic ? Z64_TR("MainTab", "not made by Nintendo; the header fits the CIC %1 rule").arg(rule_names(*v.cic))
                   : Z64_TR("MainTab", "not made by Nintendo");
    case N64BootVerdict::kNoN64Image:
      return Z64_TR("MainTab", "none: the image is no N64 image");
    case N64BootVerdict::kNoBootCode:
      break;
  }
  return Z64_TR("MainTab", "none: the image ends before its boot code does");
}

// Picks the sentence that explains level(), so its branches must be kept in step with the
// conditions there.
UserText n64_verdict_line(const N64Verification& v) {
  switch (v.level()) {
    case N64DumpLevel::kGood:
      // Only entries from a user's DAT have an origin; without one, a good dump comes from the
      // built-in No-Intro entries.
      if (!v.good_origin.empty())
        return Z64_TR("MainTab", "Verdict: good dump: it is \"%1\" of the DAT %2.")
            .arg(name(v.good), file_name_text(v.good_origin));
      return Z64_TR("MainTab", "Verdict: good dump: it is No-Intro's \"%1\".").arg(name(v.good));
    case N64DumpLevel::kBad:
      // Follows the reasons in level() from the most specific down. What reaches the last return
      // is a boot checksum mismatch whose header key names no known title.
      if (v.boot == N64BootVerdict::kNoN64Image)
        return Z64_TR("MainTab", "Verdict: bad dump: this is no N64 image (it does not start with an N64 header in any byte "
                      "order); if it was read from a cartridge, clean the cartridge's contacts and dump again.");
      if (v.boot == N64BootVerdict::kNoBootCode || cut_short(v))
        return Z64_TR("MainTab",
                      "Verdict: bad dump: the image is shorter than the cartridge's ROM; dump again at its full size.");
      if (differs_from_title(v))
        return Z64_TR(
                   "MainTab",
                   "Verdict: bad dump: it differs from every known dump of %1; clean the cartridge's contacts and dump "
                   "again.")
            .arg(name(v.title));
      return Z64_TR("MainTab",
                    "Verdict: bad dump: the boot checksum fails; clean the cartridge's contacts and dump again.");
    case N64DumpLevel::kUnverified:
      break;
  }
  // At this level a match can only be an emulator database entry, since any other source gives
  // kGood.
  if (v.good)
    return Z64_TR("MainTab",
                  "Verdict: unverified: only the emulator database lists this image (%1), No-Intro does not, so no "
                  "verified dump could be compared with it.")
        .arg(name(v.good));
  // No title can be set here: a known title together with a fitting Nintendo boot code and no
  // match counts as differing from its dumps, which is kBad.
  if (v.boot == N64BootVerdict::kOk)
    return Z64_TR("MainTab",
                  "Verdict: unverified: no database lists this image, so only the boot checksum could be checked; it "
                  "holds over the first megabyte, but the rest of the image is unchecked.");
  if (v.title)
    return Z64_TR("MainTab",
                  "Verdict: unverified: its header names %1, but the boot code is not Nintendo's and no database lists "
                  "this image, so the dump could not be checked.")
        .arg(name(v.title));
  return Z64_TR("MainTab",
                "Verdict: unverified: the boot code is not Nintendo's and no database lists this image, so the dump "
                "could not be checked at all.");
}

// One line per problem, in the given order, and an empty result for no problems. Lines count from
// 1, which leaves 0 free to mark a file that could not be read.
std::vector<UserText> n64_dat_problem_lines(const std::vector<N64DatProblem>& problems) {
  std::vector<UserText> lines;
  for (const N64DatProblem& p : problems) {
    const std::string path = file_name_text(p.path);
    lines.push_back(
        p.error.line == 0
            ? Z64_TR("MainTab", "DAT %1 cannot be read; it is ignored.").arg(path)
            : Z64_TR("MainTab", "DAT %1, line %2: %3; it is ignored.").arg(path).arg(p.error.line).arg(p.error.what));
  }
  return lines;
}
