// Rows of the Famicom cartridge table; every key occurs once.
#include "fc_table.h"

// Values are matched to the members of nes_pcb by position, so a new row must keep the same order.
const nes_pcb nes_cart_table[] = {
    {"Contra (Jpn)", "1988", "Konami", "コントラ 魂斗羅", "vrc2", 0, 0x919AC0FE, 131072, 0xC6172032, 131072,
     0x1F7E6A84, 23},
    {"Salamander (Jpn)", "1987", "Konami", "沙羅曼蛇", "vrc3", 2, 0xAC652B47, 131072, 0, 0, 0x5650CFB9, 73},
    {"Lagrange Point (Jpn)", "1991", "Konami", "ラグランジュポイント", "vrc7", 0, 0x743387FF, 524288, 0, 0, 0xACAC8F0D,
     85},
    {"Gimmick! (Jpn)", "1992", "Sunsoft", "ギミック!", "sunsoft_fme7", 0, 0xAAD7BDC1, 262144, 0x9868ACBE, 131072,
     0x687E8D8D, 69},
};

// Computed from the array, so adding a row updates it; the four rows here give 4.
const size_t nes_cart_table_rows = sizeof nes_cart_table / sizeof nes_cart_table[0];
