// N64 bus operations: command sectors of group 0x10 and reads of DUMP.ROM.
#pragma once
#include "n64_protocol.h"

constexpr int kN64RomStart = int(n64_protocol::kRomStart);
constexpr int kN64SaveStart = int(n64_protocol::kSaveStart);
constexpr int kN64SaveBit = int(n64_protocol::kSaveStart);  // an address with this bit set is a save address

int f_n64_init();
int f_n64_setaddr(int address);
int f_n64_read(int address, unsigned char* destination, int length);
int f_n64_write(int* addresses, int* values, int count);
int f_n64_buffer_write(int address, unsigned char* source, int length);
int f_n64_flash_cfg(int);
int f_n64_flash(int address, unsigned char* source, int length);
