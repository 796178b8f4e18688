#include "n64_header.h"

#include <QCoreApplication>
#include <QTextCodec>
#include <iterator>
#include <utility>

#include "byte_order.h"

namespace {

constexpr int kCrc1Offset = 0x10;
constexpr int kCrc2Offset = 0x14;

const char* const kSaveTypeNames[] = {"SRAM", "EEP", "FRAM"};  // by ram_type

// A header that starts 0x37 0x80 was read with the bytes of every 16-bit pair exchanged.
void unswap_header(unsigned char* header) {
  if (header[0] != 0x37 || header[1] != 0x80) return;
  for (int i = 0; i < kN64HeaderSwapped; i += 2) std::swap(header[i], header[i + 1]);
}

// The table's texts are GBK whatever the user's locale is.
QString from_gbk(const char* text) {
  static QTextCodec* const gbk = QTextCodec::codecForName("GBK");
  return gbk ? gbk->toUnicode(text) : QString::fromLocal8Bit(text);
}

QString tr(const char* text) { return QCoreApplication::translate("MainTab", text); }

}  // namespace

const n64_cart_entry* n64_find_entry(const n64_cart_entry* table, std::size_t rows,
                                     uint32_t crc1, uint32_t crc2) {
  for (std::size_t i = 0; i < rows; ++i)
    if (table[i].crc1 == crc1 && table[i].crc2 == crc2) return &table[i];
  return nullptr;
}

void n64_pcb_from_entry(const n64_cart_entry& entry, n64_pcb& pcb) {
  pcb.rom_size = int32_t(entry.rom_size);
  pcb.title = from_gbk(entry.title);
  pcb.year = from_gbk(entry.year);
  pcb.publisher = from_gbk(entry.publisher);
  pcb.alt_name = from_gbk(entry.alt_name);
  pcb.serial = from_gbk(entry.serial);
  pcb.ram_type = entry.ram_type;
  pcb.ram_size = entry.ram_size;
}

int n64_cartridge_info(unsigned char* header, n64_pcb& pcb) {
  unswap_header(header);
  const n64_cart_entry* row = n64_find_entry(n64_cart_db, n64_cart_db_rows,
                                             bytes::get_be32(header + kCrc1Offset),
                                             bytes::get_be32(header + kCrc2Offset));
  if (!row) return 0;
  n64_pcb_from_entry(*row, pcb);
  return int(row->rom_size);
}

QStringList n64_cartridge_lines(const n64_pcb& pcb) {
  QStringList lines;
  lines << tr("--N64 Cartridge information--");
  lines << tr("Title: ") + pcb.title;
  const std::pair<const char*, const QString*> optional[] = {
      {QT_TRANSLATE_NOOP("MainTab", "Year: "), &pcb.year},
      {QT_TRANSLATE_NOOP("MainTab", "Publisher: "), &pcb.publisher},
      {QT_TRANSLATE_NOOP("MainTab", "Alt Name: "), &pcb.alt_name},
      {QT_TRANSLATE_NOOP("MainTab", "Serial: "), &pcb.serial},
  };
  for (const auto& [prefix, text] : optional)
    if (!text->isEmpty()) lines << tr(prefix) + *text;
  lines << tr("ROM Size: ") + QString::number(pcb.rom_size / 1024) + tr("KB");
  if (pcb.ram_size != 0) {
    if (pcb.ram_type >= 0 && pcb.ram_type < int(std::size(kSaveTypeNames)))
      lines << tr("RAM Type: ") + kSaveTypeNames[pcb.ram_type];
    lines << tr("RAM Size: ") + QString::number(pcb.ram_size) + tr("B");
  }
  return lines;
}

QStringList n64_not_detected_lines() {
  return {
      tr("Can not auto detect cartridge information."),
      tr("Make sure:"),
      tr(" 1.Insert a n64 cartridge."),
      tr(" 2.Turn off anti-virus software."),
      tr(" 3.Cartrodge damaged or dirty."),
      tr(" 4.Unknow cartridge(Try to set by yourself)."),
      tr(" 5.Click <info> again to retry."),
  };
}

n64_detected_settings n64_settings_for(const n64_pcb& pcb) {
  return {pcb.ram_size != 0, pcb.ram_type, pcb.ram_size, pcb.rom_size};
}

bool n64_is_open_bus(const unsigned char* data, int length, uint32_t address) {
  if (length < 2) return false;
  for (int i = 0; i + 1 < length; i += 2) {
    uint32_t word = (address + uint32_t(i)) & 0xFFFF;
    if (data[i] != uint8_t(word >> 8) || data[i + 1] != uint8_t(word)) return false;
  }
  return true;
}
