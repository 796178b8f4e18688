// The bus operation slots of every cartridge system: empty until that system's init fills them.
#pragma once

using read_fn = int (*)(int address, unsigned char* destination, int length);
using pair_write_fn = int (*)(int* addresses, int* values, int count);
using block_write_fn = int (*)(int address, unsigned char* source, int length);

// N64
extern int (*p_n64_set_address)(int address);
extern read_fn p_cpu_read;
extern pair_write_fn p_cpu_write;
extern block_write_fn p_cpu_buffer_write;
extern block_write_fn p_cpu_flash;  // never filled

// Game Boy
extern read_fn p_gb_cpu_read;
extern pair_write_fn p_gb_cpu_write;
extern block_write_fn p_gb_ram_write;
extern block_write_fn p_gb_cpu_flash;

// Game Boy Advance
extern read_fn p_gba_cpu_read;
extern pair_write_fn p_gba_cpu_write;
extern read_fn p_gba_save_read;
extern block_write_fn p_gba_save_write;
extern block_write_fn p_gba_cpu_flash;

// Super Famicom
extern read_fn p_sfc_read;
extern int (*p_sfc_write)(int* addresses, unsigned char* values, int count);
extern block_write_fn p_sfc_sram_write;
extern block_write_fn p_sfc_flash;  // never filled

// Famicom
extern read_fn p_nes_cpu_read;
extern read_fn p_nes_ppu_read;
extern pair_write_fn p_nes_cpu_write;
extern pair_write_fn p_nes_cpu_write_flash;
extern pair_write_fn p_nes_ppu_write;
extern block_write_fn p_nes_prg_flash;
extern block_write_fn p_nes_chr_flash;
