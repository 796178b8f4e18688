/*
 * Defines the shared function pointers through which bus operations are reached. They start out
 * null, so a caller must test a slot or run the system's init first, as f_sfc_init does for three
 * of the Super Famicom slots.
 */
#include "slots.h"

int (*p_n64_set_address)(int) = nullptr;
read_fn p_cpu_read = nullptr;
pair_write_fn p_cpu_write = nullptr;
block_write_fn p_cpu_buffer_write = nullptr;
block_write_fn p_cpu_flash = nullptr;

read_fn p_gb_cpu_read = nullptr;
pair_write_fn p_gb_cpu_write = nullptr;
block_write_fn p_gb_ram_write = nullptr;
block_write_fn p_gb_cpu_flash = nullptr;

read_fn p_gba_cpu_read = nullptr;
pair_write_fn p_gba_cpu_write = nullptr;
read_fn p_gba_save_read = nullptr;
block_write_fn p_gba_save_write = nullptr;
block_write_fn p_gba_cpu_flash = nullptr;

read_fn p_sfc_read = nullptr;
// Spelled out because its values are bytes, while pair_write_fn takes int values.
int (*p_sfc_write)(int*, unsigned char*, int) = nullptr;
block_write_fn p_sfc_sram_write = nullptr;
block_write_fn p_sfc_flash = nullptr;

read_fn p_nes_cpu_read = nullptr;
read_fn p_nes_ppu_read = nullptr;
pair_write_fn p_nes_cpu_write = nullptr;
pair_write_fn p_nes_cpu_write_flash = nullptr;
pair_write_fn p_nes_ppu_write = nullptr;
block_write_fn p_nes_prg_flash = nullptr;
block_write_fn p_nes_chr_flash = nullptr;
