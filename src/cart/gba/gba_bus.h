// Game Boy Advance bus operations: command group 0x03, ROM reads of DUMP.ROM at the set address,
// save memory answers read from V-DRIVER.DMP.
#pragma once

int f_gba_init();
int f_gba_set_address(int address);
int f_gba_cpu_read(int address, unsigned char* destination, int length);
int f_gba_cpu_write(int* addresses, int* values, int count);

// Save readers in steps of at most 4096 bytes; they return the length asked for.
int f_gba_sram_read(int address, unsigned char* destination, int length);
int f_gba_flash64k_read(int address, unsigned char* destination, int length);
int f_gba_flash128k_read(int address, unsigned char* destination, int length);
// EEPROM readers: one command and one answer read for the whole length.
int f_gba_eep512b_read(int address, unsigned char* destination, int length);
int f_gba_eep8k_read(int address, unsigned char* destination, int length);

// Save writers in chunks of 256 bytes, one batch.
int f_gba_sram_write(int address, unsigned char* source, int length);
int f_gba_flash64k_write(int address, unsigned char* source, int length);
int f_gba_flash128k_write(int address, unsigned char* source, int length);
// EEPROM writers move 512-byte blocks as two 256-byte sectors; fewer than 512 bytes send nothing.
int f_gba_eep512b_write(int address, unsigned char* source, int length);
int f_gba_eep8k_write_512b(int address, unsigned char* source);
int f_gba_eep8k_write(int address, unsigned char* source, int length);

int f_gba_sram_erase();
int f_gba_cpu_flash_intel28f(int address, unsigned char* source, int length);
int f_gba_flash_cfg(int enable);

// Save reader and writer pair behind p_gba_save_read and p_gba_save_write.
enum GbaSaveCfg { kGbaSaveSram = 0, kGbaSaveFlash64k = 1, kGbaSaveFlash128k = 2, kGbaSaveEep512b = 3, kGbaSaveEep8k = 4 };
int f_gba_save_cfg(int kind);
