/*
 * Asks the processor through CPUID which sum instructions it has and keeps each answer in a
 * function-local static, so the query runs once; builds for other targets answer false.
 */
#include "sum_code.h"

#if Z64_SUMS_X86
#include <cpuid.h>

namespace {
// CPUID leaf 1: ECX bit 1 carry-less multiplication, bit 9 SSSE3; leaf 7: EBX bit 29 SHA.
constexpr unsigned kPclmulBit = 1u << 1, kSsse3Bit = 1u << 9, kShaBit = 1u << 29;

unsigned leaf1_ecx() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // An unsupported leaf gives 0, which reads as every feature absent.
  return __get_cpuid(1, &a, &b, &c, &d) ? c : 0;
}

unsigned leaf7_ebx() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) ? b : 0;
}
}  // namespace

bool sum_sha1_accelerated() {
  static const bool has = (leaf7_ebx() & kShaBit) && (leaf1_ecx() & kSsse3Bit);
  return has;
}

bool sum_crc32_accelerated() {
  static const bool has = (leaf1_ecx() & kPclmulBit) != 0;
  return has;
}
#else
bool sum_sha1_accelerated() { return false; }
bool sum_crc32_accelerated() { return false; }
#endif
