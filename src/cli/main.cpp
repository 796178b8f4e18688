// z64cli: the N64 page's information request and cartridge jobs without a window.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>

#include "famicom_thread.h"
#include "image_tools.h"
#include "info_request.h"
#include "job_files.h"
#include "job_request.h"
#include "progress_bar.h"
#include "script_location.h"
#include "standard_options.h"

namespace {
const char kUsage[] =
    "usage: z64cli info\n"
    "       z64cli dump FILE [--size BYTES|auto] [--byte-order z64|v64|n64] [--script PATH]\n"
    "       z64cli read-save FILE [--size BYTES] [--script PATH]\n"
    "       z64cli write-save FILE [--size BYTES] [--script PATH]\n"
    "       z64cli verify FILE\n"
    "       z64cli --help | --version\n";
const char kHelp[] =
    "\n"
    "The jobs of the Z64 Aradad window without a window, on the dumper's volume as the desktop\n"
    "mounts it: under /run/media/$USER/, /media/$USER/ or /media/ (/Volumes/ where it exists), or\n"
    "under the directory named by Z64_MOUNT_ROOT.\n"
    "  info         the device's and the cartridge's information\n"
    "  dump         the cartridge ROM into FILE (size: the identified cartridge's, else --size)\n"
    "  read-save    the SRAM save into FILE\n"
    "  write-save   FILE into the SRAM save\n"
    "  verify       the checks a dump ends with, on an image FILE in any byte order\n"
    "  --script     another dump script than mapper/n64.nut beside the program (or installed)\n"
    "  --size auto  dump: find the ROM size of an unidentified cartridge on the bus\n"
    "  --byte-order z64|v64|n64   dump: the image big-endian (as delivered), byte- or word-swapped\n"
    "The exit status is 0 exactly when the job ended with \">Success!\"; for verify, exactly when\n"
    "the boot checksum holds and the dump is a known good one.\n";
constexpr int kExitUsage = 2;
constexpr char kSeparator[] = "----------------------------------------";

// The texts are the N64 page's and share its translation context.
QString tr(const char* text) { return QCoreApplication::translate("MainTab", text); }

struct Options {
  QString command;
  QString file;
  std::optional<int32_t> size;
  bool size_auto = false;  // dump: probe the size of a cartridge nothing identifies
  std::optional<N64ByteOrder> byte_order;
  QString script;
};

std::optional<int32_t> parse_size(const QString& text) {
  bool ok = false;
  qlonglong value = text.toLongLong(&ok, 0);
  if (!ok || value <= 0 || value > INT32_MAX) return std::nullopt;
  return int32_t(value);
}

std::optional<Options> parse(const QStringList& args) {
  Options o;
  if (args.size() < 2) return std::nullopt;
  o.command = args[1];
  for (int i = 2; i < args.size(); ++i) {
    const QString& a = args[i];
    if ((a == "--size" || a == "--script" || a == "--byte-order") && i + 1 < args.size()) {
      const QString& value = args[++i];
      if (a == "--script") {
        o.script = value;
      } else if (a == "--byte-order") {
        if (!(o.byte_order = parse_byte_order(value))) return std::nullopt;
      } else if (value == "auto") {
        o.size_auto = true;
      } else if (!(o.size = parse_size(value))) {
        return std::nullopt;
      }
    } else if (o.file.isEmpty() && !a.startsWith("--")) {
      o.file = a;
    } else {
      return std::nullopt;
    }
  }
  bool wants_file = o.command != "info";
  if (wants_file == o.file.isEmpty()) return std::nullopt;
  if ((o.size_auto || o.byte_order) && o.command != "dump") return std::nullopt;
  return o;
}

// One log message as lines: line breaks of its own are kept, a trailing one is not doubled.
void print_log(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");
  if (t.endsWith('\n')) t.chop(1);
  printf("%s\n", t.toUtf8().constData());
  fflush(stdout);
}

void print_report(const InfoReport& report) {
  for (const QString& line : report.lines) print_log(line);
  if (report.closed) print_log(kSeparator);
}

int info() {
  InfoReport report = n64_info_request();
  print_report(report);
  return report.closed ? 0 : 1;
}

// An interrupted job leaves no partial output file behind.
void on_interrupt(int signal_number) {
  discard_pending_output();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Logs the lines that end a request; true when there were any.
bool ended(const RequestEnd& end) {
  for (const QString& line : end.lines) print_log(line);
  if (end.separator) print_log(kSeparator);
  return end.ended();
}

int run_job(QCoreApplication& app, const Options& o, const JobKindRow& kind) {
  JobRequest request;
  request.kind = &kind;
  request.script_path = o.script.isEmpty() ? default_script_path() : o.script;
  if (ended(check_script(request))) return 1;

  // What is in the slot, as the page's Info shows it, and the sizes that follow from it. The
  // dumper stays claimed from here to the job's end.
  InfoReport report = identify(request);
  print_report(report);
  if (!report.closed) return 1;
  HandSizes hand;
  if (kind.size == JobSize::kSave) hand.ram_size = o.size;
  if (kind.size == JobSize::kRom) hand.rom_size = o.size;
  if (kind.size == JobSize::kRom && !o.size && o.size_auto && !report.detected) {
    const int32_t probed = probe_rom_size(print_log);
    if (probed == 0) return 1;
    hand.rom_size = probed;
    hand.rom_source = QT_TRANSLATE_NOOP("MainTab", "probed on the bus");
  }
  QString sizes;
  const SizeGap gap = choose_sizes(request, hand, sizes);
  if (gap != SizeGap::kNone) {
    print_log(gap == SizeGap::kNoSave ? tr("The cartridge has no save memory; give a save size with --size BYTES.")
              : kind.size == JobSize::kSave
                  ? tr("The cartridge was not identified; give its save size with --size BYTES.")
                  : tr("The cartridge was not identified; give its size with --size BYTES or --size auto."));
    return kExitUsage;
  }
  if (ended(check_save_type(request))) return 1;
  print_log(sizes);

  request.file_path = o.file;
  request.byte_order = o.byte_order.value_or(N64ByteOrder::kBigEndian);

  FamicomThread job;
  ProgressBar bar(stderr);
  int result = 0;
  QObject::connect(&job, &FamicomThread::log, &app, [&](const QString& text) {
    bar.clear();
    print_log(text);
  });
  QObject::connect(&job, &FamicomThread::set_progress, &app, [&](int ile, int max) { bar.update(ile, max); });
  QObject::connect(&job, &FamicomThread::error, &app, [&](int err) {
    bar.clear();
    if (err == 1) print_log(tr(">Success!"));
    if (err == 0) print_log(tr(">Operation failure."));
    print_log(kSeparator);
    result = err;
    app.quit();
  });

  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  bar.start();
  start_job(job, request);
  print_log(start_line(request));
  app.exec();
  job.wait();
  return result == 1 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (answer_standard_option(argc, argv, "z64cli", (std::string(kUsage) + kHelp).c_str())) return 0;
  QCoreApplication app(argc, argv);
  std::optional<Options> o = parse(QCoreApplication::arguments());
  if (!o) {
    fputs(kUsage, stderr);
    return kExitUsage;
  }
  if (o->command == "info") return info();
  if (o->command == "verify") return verify_image_file(o->file, print_log);
  if (const JobKindRow* kind = job_kind_named(o->command)) return run_job(app, *o, *kind);
  fputs(kUsage, stderr);
  return kExitUsage;
}
