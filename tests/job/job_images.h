// Cartridge images and files for the end-to-end job tests.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

namespace jobtest {

// A ROM image in cartridge order: header 80 37 with the given checksum words, then a
// deterministic pseudo-random body.
inline QByteArray make_rom(int size, uint32_t crc1, uint32_t crc2, uint32_t salt = 1) {
  QByteArray rom(size, 0);
  uint32_t x = salt * 2654435761u + 1;
  for (int i = 0; i < size; i += 4) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    for (int k = 0; k < 4 && i + k < size; ++k) rom[i + k] = char(x >> (8 * k));
  }
  const unsigned char head[4] = {0x80, 0x37, 0x12, 0x40};
  for (int k = 0; k < 4; ++k) rom[k] = char(head[k]);
  for (int k = 0; k < 4; ++k) {
    rom[0x10 + k] = char(crc1 >> (24 - 8 * k));
    rom[0x14 + k] = char(crc2 >> (24 - 8 * k));
  }
  return rom;
}

// The same bytes in 16-bit pairs exchanged, as a byte-swapped image file holds them.
inline QByteArray byte_swapped(QByteArray rom) {
  for (int i = 0; i + 1 < rom.size(); i += 2) {
    char first = rom[i];
    rom[i] = rom[i + 1];
    rom[i + 1] = first;
  }
  return rom;
}

inline bool write_bytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray read_bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A cartridge the table does not hold, one that it knows as a 12 MiB EEPROM cartridge and one
// with a FlashRAM save.
constexpr uint32_t kUnknownCrc1 = 0x12345678, kUnknownCrc2 = 0x9ABCDEF0;
constexpr uint32_t kEepCrc1 = 0x0414CA61, kEepCrc2 = 0x2E57B8AA;
constexpr uint32_t kFlashRamCrc1 = 0xBD8E206D, kFlashRamCrc2 = 0x98C35E1C;

}  // namespace jobtest
