/*
 * Identifies a Famicom cartridge by searching the table linearly for its block's CRC-32; the first
 * matching row wins.
 */
#include "crc32.h"
#include "fc_table.h"

int nes_cartridge_info(unsigned char* block, nes_pcb* pcb) {
  unsigned long key = crc32_get(block, int(kNesBlockSize));
  for (size_t i = 0; i < nes_cart_table_rows; ++i) {
    if (nes_cart_table[i].id_crc != key) continue;
    *pcb = nes_cart_table[i];
    return int(pcb->mapper);
  }
  return -1;
}
