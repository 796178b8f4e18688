/*
 * Compares two reads of a cartridge, picks report fields out of an image, and turns both results
 * into translated text. The functions keep no state and emit nothing: the job thread logs the
 * difference line or commits the report text itself. Header fields are read at fixed offsets, so
 * the job must extract them before it reorders the buffer.
 */
#include "dump_record.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

#include "byte_order.h"

namespace {
QString tr(const char* text) { return QCoreApplication::translate("MainTab", text); }

constexpr size_t kTitleAt = 0x20, kTitleSize = 20;
constexpr size_t kGameCodeAt = 0x3B, kGameCodeSize = 4;
constexpr size_t kRevisionAt = 0x3F;
constexpr size_t kCrc1At = 0x10, kCrc2At = 0x14;
constexpr size_t kHeaderSize = 0x40;

// Zero-padded to eight digits: 0x1A2B gives "00001A2B".
QString hex32(uint32_t value) { return QStringLiteral("%1").arg(value, 8, 16, QChar('0')).toUpper(); }
}  // namespace

PassDifference compare_passes(const uint8_t* first, const uint8_t* again, size_t length) {
  PassDifference d;
  // Whole pieces compare at memcmp's speed; only a piece that differs is looked at byte by byte.
  constexpr size_t kPiece = 1 << 16;
  for (size_t at = 0; at < length; at += kPiece) {
    // The last piece may be short: a length of 0x18000 gives pieces of 0x10000 and 0x8000 bytes.
    const size_t n = std::min(kPiece, length - at);
    if (std::memcmp(first + at, again + at, n) == 0) continue;
    for (size_t i = at; i < at + n; ++i) {
      if (first[i] == again[i]) continue;
      // Counting goes on after the offset list is full, so the total covers the whole image.
      ++d.count;
      if (d.first.size() < kShownOffsets) d.first.push_back(i);
    }
  }
  return d;
}

QString pass_difference_line(int pass, int passes, const PassDifference& difference) {
  QStringList offsets;
  // The prefix is added after toUpper(), which would otherwise turn it into "0X".
  for (size_t at : difference.first) offsets << "0x" + QStringLiteral("%1").arg(qulonglong(at), 8, 16, QChar('0')).toUpper();
  return tr("Pass %1 of %2 differs from pass 1 in %3 bytes, first at %4.")
      .arg(pass)
      .arg(passes)
      .arg(qulonglong(difference.count))
      .arg(offsets.join(", "));
}

N64HeaderFields n64_header_fields(const uint8_t* image, size_t length) {
  N64HeaderFields h;
  // An image too short for the header yields empty strings and zeros instead of a read past its
  // end.
  if (length < kHeaderSize) return h;
  // The length is explicit because a full title has no terminator.
  QByteArray title(reinterpret_cast<const char*>(image + kTitleAt), int(kTitleSize));
  while (!title.isEmpty() && (title.endsWith(' ') || title.endsWith('\0'))) title.chop(1);
  h.title = QString::fromLatin1(title);
  h.game_code = QString::fromLatin1(reinterpret_cast<const char*>(image + kGameCodeAt), int(kGameCodeSize));
  h.revision = image[kRevisionAt];
  h.crc1 = bytes::get_be32(image + kCrc1At);
  h.crc2 = bytes::get_be32(image + kCrc2At);
  return h;
}

QString dump_report_text(const DumpReport& r) {
  QStringList lines{
      tr("Z64 Aradad dump report"),
      tr("Program: ") + r.program,
      tr("Date: ") + r.when,
      tr("Device: ") + r.device_label + tr(", firmware ") + r.device_firmware,
      tr("File: ") + r.file + " (" + r.byte_order + ")",
      tr("Header title: ") + r.header.title,
      tr("Game code: ") + r.header.game_code,
      tr("Revision: ") + QString::number(r.header.revision),
      tr("Header CRC1 CRC2: ") + hex32(r.header.crc1) + " " + hex32(r.header.crc2),
      tr("Boot chip: ") + r.boot_chip,
      r.size_line.isEmpty() ? tr("ROM size: %1 bytes.").arg(r.rom_size) : r.size_line,
  };
  lines << r.check_lines << r.verdict;
  // Equality is not checked here; the caller must have compared every pass first.
  lines << (r.passes > 1 ? tr("Passes: %1, all the same").arg(r.passes) : tr("Passes: 1 (the cartridge was read once)"));
  return lines.join('\n') + '\n';
}
