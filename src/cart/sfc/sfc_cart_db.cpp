// Rows of the Super Famicom cartridge table, in lookup order (the first row with a key wins).
#include "sfc_table.h"

const sfc_cart_entry sfc_cart_table[] = {
    {"'96 Zenkoku Koukou Soccer Senshuken (Jpn)", "1996", "Magical", "96全国高校サッカー選手権", 1572864, 8192, 1,
     0x05FBB855, 0xBD6D38F2},
    {"2020 Super Baseball (USA)", "1993", "Tradewest", "", 1572864, 0, 2, 0x0D77933E, 0xDBB415A1},
    {"Daikaijuu Monogatari II (Jpn)", "1996", "Hudson", "大貝獣物語II", 5242880, 8192, 3, 0xA6C98FFE, 0xC9979D05},
    {"Daisenryaku Expert WWII - War in Europe (Jpn)", "1997", "ASCII Entertainment",
     "大戦略エキスパートWW II WAR IN EUROPE", 2097152, 131072, 1, 0x4CD45939, 0x9ACAF91A},
    // Two images share one key; the earlier row is the one found. Their facts are those of MAME's
    // software list (snes.xml): year, publisher, alternative title, ROM size, no save RAM, LoROM,
    // and the CRC-32 of the whole image as the image number.
    {"Super 4WD - The Baja (Jpn)", "1994", "Nichibutsu", "スーパー4WD ザ・バハ", 1048576, 0, 1, 0xC6B67138,
     0xC13FD83D},
    {"Super 8 (USA)", "199?", "<unlicensed>", "", 8192, 0, 1, 0xDFBAC4F2, 0xC13FD83D},
};

const size_t sfc_cart_table_rows = sizeof sfc_cart_table / sizeof sfc_cart_table[0];
