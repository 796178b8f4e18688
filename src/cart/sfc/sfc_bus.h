// Super Famicom bus operations: command group 0x0F; reads of DUMP.ROM within the selected half.
#pragma once

// The half last selected by f_sfc_read: 0 lower, 1 upper, kSfcHalfNone before the first read.
constexpr unsigned char kSfcHalfNone = 255;
extern unsigned char sfc_hi_state;

int f_sfc_init();
int f_sfc_set_hi(int half);
int f_sfc_read(int address, unsigned char* destination, int length);
// Writes length consecutive bytes from address on, one write-byte sector each.
int f_sfc_write_0(int address, unsigned char* data, int length);
// Writes data[i] to the low 24 bits of addresses[i].
int f_sfc_write_1(int* addresses, unsigned char* data, int count);
