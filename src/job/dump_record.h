// What a ROM dump records besides its image: how its passes compare, and the plain-text report a
// collector keeps with the image.
#pragma once
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

// Where two reads of the same cartridge differ: how many bytes, and the first offsets.
struct PassDifference {
  size_t count = 0;
  std::vector<size_t> first;  // at most kShownOffsets, ascending
};
constexpr size_t kShownOffsets = 4;

PassDifference compare_passes(const uint8_t* first, const uint8_t* again, size_t length);

// "Pass 2 of 3 differs from pass 1 in 2 bytes, first at 0x00012345, 0x00100000."
QString pass_difference_line(int pass, int passes, const PassDifference& difference);

// The header fields a report names, read from the image in cartridge order.
struct N64HeaderFields {
  QString title;      // 0x20..0x33, trailing spaces and NULs dropped
  QString game_code;  // 0x3B..0x3E, e.g. "NSME"
  int revision = 0;   // 0x3F
  uint32_t crc1 = 0, crc2 = 0;
};
N64HeaderFields n64_header_fields(const uint8_t* image, size_t length);

struct DumpReport {
  QString program;   // "z64cli 3.0"
  QString when;      // ISO 8601, local time with its offset
  QString device_label, device_firmware;
  QString file, byte_order;
  N64HeaderFields header;
  QString boot_chip;
  int32_t rom_size = 0;
  QString size_line;  // "ROM size: N bytes (from the cartridge)."; empty: the size alone
  QStringList check_lines;  // the sums, the two checks
  QString verdict;
  int passes = 1;
};

// The report as text: one "Field: value" line each, in a fixed order.
QString dump_report_text(const DumpReport& report);
