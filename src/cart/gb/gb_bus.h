// Game Boy bus operations: command group 0x02 and reads of DUMP.ROM at the bus address.
#pragma once

int f_gb_init();
int f_gb_cpu_read(int address, unsigned char* destination, int length);
int f_gb_cpu_write(int* addresses, int* values, int count);
int f_gb_sram_write(int address, unsigned char* source, int length);
// Flash writers: the first 8 bytes of every chunk travel enciphered with the device key.
int f_gb_cpu_flash_29f(int address, unsigned char* source, int length);
int f_gb_cpu_flash_29lv(int address, unsigned char* source, int length);
// Chooses the flash writer behind p_gb_cpu_flash: 29LV when use_29lv is non-zero, else 29F.
int f_gb_flash_cfg(int use_29lv);
