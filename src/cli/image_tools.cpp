/*
 * Checks an N64 image file against the dump database, reads the byte order names of the command
 * line and reports a cartridge's probed size. The file check goes from size limit to reading,
 * reordering in place, hashing and lookup. Messages leave through the caller's LinePrinter, while
 * the return values carry the outcome.
 */
#include "image_tools.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <memory>

#include "job_files.h"
#include "n64_size_probe.h"
#include "n64_verify.h"
#include "translated.h"
#include "usb.h"

namespace {
QString tr(const char* text) { return QCoreApplication::translate("MainTab", text); }

// The non-const data() detaches a shared QByteArray, so writes through this pointer reach this
// array alone.
uint8_t* bytes(QByteArray& data) { return reinterpret_cast<uint8_t*>(data.data()); }

// On failure the result is empty and errno holds the reason, which verify_image_file prints.
std::optional<QByteArray> read_whole(const QByteArray& path) {
  std::unique_ptr<QFile, void (*)(QFile*)> in(open_file_read(path.constData()), close_file_read);
  if (!in) return std::nullopt;
  QByteArray data = in->readAll();
  if (data.size() != in->size()) {
    // The file is closed before errno is set, so that closing cannot overwrite the code.
    in.reset();
    errno = EFBIG;  // more than one buffer holds
    return std::nullopt;
  }
  return data;
}
}  // namespace

int verify_image_file(const QByteArray& path, const QList<QByteArray>& dats, const LinePrinter& print) {
  // Not read at all: no N64 ROM is larger (and a disc image would fill the memory).
  const qint64 file_size = file_size_at(path.constData());
  if (file_size > kN64ProbeLimit) {
    print(tr("%1 holds %2 bytes, more than the largest N64 ROM (%3 bytes): it is no N64 image.")
              .arg(QFile::decodeName(path))
              .arg(file_size)
              .arg(kN64ProbeLimit));
    return 1;
  }
  std::optional<QByteArray> image = read_whole(path);
  if (!image) {
    print(tr("Open File error.") + " " + QFile::decodeName(path) + QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(strerror(errno))));
    return 1;
  }
  size_t length = size_t(image->size());
  const N64ByteOrder order = n64_byte_order(bytes(*image), length);
  n64_reorder(bytes(*image), length, order);
  // The sums below would not be the file's own (md5sum's): say which order they are of.
  if (order != N64ByteOrder::kBigEndian)
    print(tr("Byte order: %1; the sums below are of the image in cartridge (z64) order.")
              .arg(order == N64ByteOrder::kByteSwapped ? QStringLiteral("v64 (byte-swapped)")
                                                       : QStringLiteral("n64 (word-swapped)")));
  N64DumpDatabase database;
  std::vector<std::string> extra;
  for (const QByteArray& dat : dats) extra.push_back(dat.toStdString());
  // DAT problems are printed ahead of the hashes and verdict and do not end the check; the exit
  // code follows the verdict alone.
  QStringList lines = translated(n64_dat_problem_lines(n64_add_user_dats(database, extra)));
  N64Verification v = n64_verify(bytes(*image), length, n64_image_hashes(bytes(*image), length), database);
  lines << translated(n64_verification_lines(v)) << translated(n64_verdict_line(v));
  for (const QString& line : lines) print(line);
  return v.good_dump() ? 0 : 1;
}

// The match is exact and case-sensitive: "Z64" gives an empty result, which the option parser
// reports as a usage error.
std::optional<N64ByteOrder> parse_byte_order(const QString& text) {
  if (text == "z64") return N64ByteOrder::kBigEndian;
  if (text == "v64") return N64ByteOrder::kByteSwapped;
  if (text == "n64") return N64ByteOrder::kWordSwapped;
  return std::nullopt;
}

int32_t probe_rom_size(const LinePrinter& print) {
  const N64SizeProbe probe = n64_probe_rom_size(n64_bus_read_rom);
  // The zero is still returned, and run_job ends on it without a dump.
  if (probe.size == 0) print(tr("ROM size probe: no cartridge answers on the bus."));
  // Reaching the limit is no failure: the size is returned and used. The one arg fills both %1,
  // and the shift turns bytes into MiB, as 8388608 into 8.
  if (probe.at_limit)
    print(tr("ROM size probe: the cartridge shows no end up to %1 MiB, the largest N64 ROM; the dump takes %1 MiB.")
              .arg(kN64ProbeLimit >> 20));
  return probe.size;
}
