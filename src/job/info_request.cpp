#include "info_request.h"

#include <QCoreApplication>
#include <cstring>
#include <vector>

#include "discovery.h"
#include "n64_bus.h"
#include "slots.h"
#include "translated.h"
#include "usb.h"

namespace {
// The lines belong to the N64 page and are translated under its name.
QString tr(const char* text) { return QCoreApplication::translate("MainTab", text); }

constexpr int kDeviceTextSize = 20;  // label and version are NUL-terminated within 20 bytes
constexpr int kWarmUpRead = 512;

QString device_text(const unsigned char* buffer) {
  const char* text = reinterpret_cast<const char*>(buffer);
  return QString::fromUtf8(text, int(strnlen(text, kDeviceTextSize)));
}
}  // namespace

QStringList device_not_found_lines() {
  QStringList lines;
  for (const std::string& why : usb_get_unusable()) lines << QString::fromStdString(why);
  QStringList roots;
  for (const std::string& root : mount_roots()) roots << QString::fromStdString(root);
  const QString where = roots.join(QStringLiteral(", "));
  const bool pointed = !qEnvironmentVariableIsEmpty("Z64_MOUNT_ROOT");
  lines << (pointed ? tr("Looked for the dumper's volume under %1 (from Z64_MOUNT_ROOT).").arg(where)
                    : tr("Looked for the dumper's volume under %1.").arg(where));
  lines << tr("Plug the dumper in, or set Z64_MOUNT_ROOT to the directory that holds its volume "
              "(for example Z64_MOUNT_ROOT=/mnt/usb).");
  return lines;
}

InfoReport n64_info_request() {
  InfoReport report;
  // The dumper is claimed before its identity is read: another program's job would read the
  // answers of our commands, and we its data.
  std::unique_ptr<DeviceClaim> claim;
  bool busy = false;
  const bool found = usb_open_port_claimed(claim, busy);
  if (busy) {
    report.lines << tr("The dumper is busy with another job.");
    return report;
  }
  if (!found) {
    report.lines << tr("Can not found dump device.") << device_not_found_lines();
    return report;
  }
  if (!claim || !claim->held()) {
    report.lines << tr("Initialize device error.");
    return report;
  }
  report.claim = std::move(claim);
  std::vector<unsigned char> buffer(kN64HeaderBlock, 0);
  report.lines << tr("--Device information--");
  usb_get_label(reinterpret_cast<char*>(buffer.data()));
  report.lines << tr("Driver label: ") + device_text(buffer.data());
  usb_get_version(reinterpret_cast<char*>(buffer.data()));
  report.lines << tr("Device firmware: ") + device_text(buffer.data());
  report.lines << tr("\r\n");

  if (f_n64_init() == 0) {
    report.lines << tr("Initialize device error.");
    return report;
  }
  // The first read after init is thrown away; the header read starts at the ROM's first byte.
  p_cpu_read(0, buffer.data(), kWarmUpRead);
  p_n64_set_address(kN64RomStart);
  if (p_cpu_read(0, buffer.data(), kN64HeaderBlock) != kN64HeaderBlock) {
    report.lines << tr("Read ROM error.");
    return report;
  }
  report.closed = true;
  report.detected = n64_cartridge_info(buffer.data(), report.pcb) != 0;
  report.lines << translated(report.detected ? n64_cartridge_lines(report.pcb) : n64_not_detected_lines());
  return report;
}
