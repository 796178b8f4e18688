// The demo cartridge's boot checksum: its two header words are what the console's boot code
// computes over the megabyte after the boot code, so a dump of it passes that check.
#pragma once
#include <cstddef>
#include <cstdint>

namespace z64sim {

constexpr size_t kBootChecksumAt = 0x1000;  // the words cover the megabyte after the boot code
constexpr size_t kBootChecksumEnd = 0x101000;

// Rewrites the last quarter of the checksummed megabyte (zero runs and three chosen words) so
// that the common boot code (the seed most cartridges carry, xor fold) computes exactly `words`
// over rom[kBootChecksumAt, kBootChecksumEnd): the header words stay the ones the cartridge
// table knows the demo by. False when no choice fits (it always does for the demo's data).
bool seal_boot_checksum(uint8_t* rom, const uint32_t words[2]);

}  // namespace z64sim
