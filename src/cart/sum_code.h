// Which implementation of a sum runs: the portable one everywhere, an accelerated one (the x86 SHA
// extensions for SHA-1, carry-less multiplication for CRC-32) where the processor has the
// instructions. The choice is made once, at run time; the tests run every path this machine has.
#pragma once

enum class SumCode { kBest, kPortable, kAccelerated };

// Whether this build on this processor has the accelerated code of each sum.
bool sum_sha1_accelerated();
bool sum_crc32_accelerated();

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define Z64_SUMS_X86 1
#else
#define Z64_SUMS_X86 0
#endif
