// Famicom bus operations: command group 0x0E; CPU and PPU reads of DUMP.ROM at the file offset.
#pragma once

int f_fc_init();
int f_nes_rom_read(int address, unsigned char* destination, int length);
// One byte write per pair: the low 16 bits of addresses[i], the low 8 bits of values[i].
int f_kazzo_cpu_write(int* addresses, int* values, int count);
int f_kazzo_cpu_write_flash(int* addresses, int* values, int count);
int f_kazzo_ppu_write(int* addresses, int* values, int count);
// Program and character flash writes. The first 8 bytes of every chunk travel enciphered with the
// device key, and the caller's buffer is left holding them enciphered.
int f_fc_kazzo_prg_flash(int address, unsigned char* source, int length);
int f_fc_kazzo_chr_flash(int address, unsigned char* source, int length);
// Flash configuration: the low 16 bits of values[0] to values[3].
int f_fc_flash_cfg(int* values);
