// CRC-32 of ISO-HDLC / IEEE 802.3: the identification key of Super Famicom and Famicom blocks,
// and the checksum of N64 boot code and images.
#pragma once
#include <cstddef>

// The CRC-32 of the bytes; 0 for a length of 0 or less.
unsigned long crc32_get(const unsigned char* data, int length);
// Continues a finished CRC (0 for nothing yet) over more bytes; a length of 0 or less returns crc.
unsigned long crc32_update(unsigned long crc, const unsigned char* data, int length);
// The same over any length, for whole images: zlib's code, many bytes a step.
unsigned long crc32_extend(unsigned long crc, const unsigned char* data, size_t length);
