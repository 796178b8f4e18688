// Super Famicom identification: the table row of the block's CRC-32, else the internal header.
#pragma once
#include <cstdint>
#include <string>

struct sfc_pcb {
  std::string title;      // UTF-8, as every text of the records
  std::string year;       // or "unknow"
  std::string publisher;  // or "unknow"
  std::string alt_name;
  int rom_size;
  int sram_size;  // 0 = none
  int map_kind;   // 1 LoROM, 2 HiROM, 3 extended HiROM
  uint64_t image_id;
  uint64_t id_crc;
};

// The identification block: 8192 bytes of ROM ending with the internal header.
constexpr unsigned kSfcBlockSize = 8192;
constexpr unsigned kSfcTitleOffset = 0x1FC0;
constexpr unsigned kSfcMapModeOffset = 0x1FD5;
constexpr unsigned kSfcRomSizeOffset = 0x1FD7;

// 1 when the table has the block; otherwise the header's ROM size (0 for an unlisted size code).
int sfc_cartridge_info(unsigned char* block, sfc_pcb& pcb);
