// Is an N64 image a good dump? Its hashes, its boot chip's header checksum and the known good dumps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "n64_dat.h"
#include "n64_good_dumps.h"
#include "user_text.h"

constexpr size_t kN64BootCodeAt = 0x40;           // the boot code follows the 64-byte header
constexpr size_t kN64BootCodeEnd = 0x1000;
constexpr size_t kN64ChecksumAt = 0x1000;         // the header words cover only the 1 MiB after the boot code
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

// The two header words the variant's boot code computes over the checksummed range, bytes past
// the image's end read as zero; false when the image ends before its boot code does.
bool n64_boot_checksum(const uint8_t* image, size_t length, const N64CicVariant& cic, uint32_t words[2]);

enum class N64BootVerdict {
  kOk,
  kMismatch,
  kNotNintendo,  // the boot code is no Nintendo chip's: nothing tells which rule the header follows
  kNoBootCode,   // the image ends before its boot code does
  kNoN64Image,   // its first byte is no N64 header's in any byte order: a bad read, or another file
};

// What a check concludes: the image is a known good dump, nothing shows it bad but nothing proves
// it good, or it is a bad dump.
enum class N64DumpLevel { kGood, kUnverified, kBad };

struct N64Verification {
  N64ImageHashes hashes;
  size_t length = 0;
  N64BootVerdict boot = N64BootVerdict::kNoBootCode;
  // The chip the boot code tells; for kNotNintendo, a chip whose rule the header fits anyway.
  const N64CicVariant* cic = nullptr;
  uint32_t header[2] = {};
  uint32_t first_word = 0;             // for kNoN64Image: what the image starts with
  uint32_t computed[2] = {};
  bool padded = false;                 // the image ends inside the checksummed range
  const N64GoodDump* good = nullptr;   // the known dump the image is
  std::string good_origin;             // the user's DAT that lists it; empty: the built-in table
  const N64GoodDump* title = nullptr;  // none is: the first known dump with the image's header key

  N64DumpLevel level() const;
  // Good: the image is a dump a No-Intro DAT lists.
  bool good_dump() const { return level() == N64DumpLevel::kGood; }
};

// Checks an image in cartridge (big-endian) order whose hashes (in that order) are known. An image
// the database lists only in another byte order is hashed in that order too.
N64Verification n64_verify(const uint8_t* image, size_t length, const N64ImageHashes& hashes,
                           const N64DumpDatabase& database);

// The lines logged after a ROM dump and printed by the verify command: the hashes and the two
// verdicts.
std::vector<UserText> n64_verification_lines(const N64Verification& v);

// The boot chip as a report names it: "CIC 6102", or what stands in its place.
UserText n64_boot_chip_text(const N64Verification& v);

// The one line that ends a dump: what the checks conclude, what it means, what to do.
UserText n64_verdict_line(const N64Verification& v);

// The lines that report DATs left out, each with its line and fault.
std::vector<UserText> n64_dat_problem_lines(const std::vector<N64DatProblem>& problems);
