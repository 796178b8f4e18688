// CRC-16/XMODEM (polynomial 0x1021, initial 0, unreflected) that seals every command sector.
#pragma once
#include <cstdint>

extern const uint16_t crc16_tab[256];

// CRC of all but the last two bytes of the buffer (where the CRC itself goes); 0 below 3 bytes.
uint16_t generate_crc16(unsigned char* buffer, int length);
