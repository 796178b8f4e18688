// Is an N64 image a good dump? Its hashes, its boot chip's header checksum and the known good dumps.
#pragma once
#include <QStringList>

#include <cstddef>
#include <cstdint>

#include "n64_good_dumps.h"

constexpr size_t kN64BootCodeAt = 0x40;           // the boot code follows the 64-byte header
constexpr size_t kN64BootCodeEnd = 0x1000;
constexpr size_t kN64ChecksumAt = 0x1000;         // the header words cover the 1 MiB after the boot code
constexpr size_t kN64ChecksumEnd = 0x101000;
constexpr size_t kN64HeaderCrc1At = 0x10;
constexpr size_t kN64HeaderCrc2At = 0x14;

struct N64ImageHashes {
  uint32_t crc32 = 0;
  uint8_t md5[16] = {};
  uint8_t sha1[20] = {};
};

// CRC-32, MD5 and SHA-1 of an image (through N64ImageCheck).
N64ImageHashes n64_image_hashes(const uint8_t* image, size_t length);

// How a boot chip's boot code folds its six running sums into the two header words.
enum class N64Fold { kXor, kXorAdd, kMulAdd };

// One boot chip variant, told by the CRC-32 of its boot code (0x40 to 0xFFF).
struct N64CicVariant {
  const char* name;     // "6102": the NTSC chip; the PAL twin runs the same boot code
  uint32_t boot_crc32;
  uint32_t seed;        // the start of all six sums
  N64Fold fold;
  bool boot_code_key;   // one sum steps with words of the boot code instead of another sum
};

extern const N64CicVariant n64_cic_variants[];
extern const size_t n64_cic_variant_count;

// The variant whose boot code the image carries, or nullptr.
const N64CicVariant* n64_find_cic(const uint8_t* image, size_t length);

// The two header words the variant's boot code computes; false when the image is too short.
bool n64_boot_checksum(const uint8_t* image, size_t length, const N64CicVariant& cic, uint32_t words[2]);

enum class N64BootVerdict { kOk, kMismatch, kTooShort, kUnknownBootCode };

struct N64Verification {
  N64ImageHashes hashes;
  N64BootVerdict boot = N64BootVerdict::kUnknownBootCode;
  const N64CicVariant* cic = nullptr;
  uint32_t header[2] = {};
  uint32_t computed[2] = {};
  const N64GoodDump* good = nullptr;  // the table's entry with the image's MD5

  // Both verdicts good: the boot checksum holds and the dump is a known good one.
  bool good_dump() const { return boot == N64BootVerdict::kOk && good; }
};

// Checks an image in cartridge (big-endian) order whose hashes are known, against a table of good dumps.
N64Verification n64_verify(const uint8_t* image, size_t length, const N64ImageHashes& hashes,
                           const N64GoodDump* table = n64_good_dumps, size_t count = n64_good_dump_count);

// The lines logged after a ROM dump and printed by the verify command: the hashes and the two verdicts.
QStringList n64_verification_lines(const N64Verification& v);

// The lines for an image in cartridge order, checked against the known good dumps.
QStringList n64_check_lines(const uint8_t* image, size_t length);
