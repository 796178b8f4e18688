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
#include "progress_bar.h"
#include "script_location.h"
#include "standard_options.h"

namespace {
const char kUsage[] =
    "usage: z64cli info\n"
    "       z64cli dump FILE [--size BYTES|auto] [--byte-order z64|v64|n64] [--dat FILE]... [--script PATH]\n"
    "       z64cli read-save FILE [--size BYTES] [--script PATH]\n"
    "       z64cli write-save FILE [--size BYTES] [--script PATH]\n"
    "       z64cli verify FILE [--dat FILE]...\n"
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
    "  --dat FILE   dump, verify: a No-Intro DAT (clrmamepro or XML) to look the image up in, besides\n"
    "               the built-in one and those in $XDG_DATA_HOME/z64aradad/dat/\n"
    "The exit status is 0 exactly when the job ended with \">Success!\"; for verify, exactly when\n"
    "the image is a dump a No-Intro DAT lists.\n";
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
  QStringList dats;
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
    if ((a == "--size" || a == "--script" || a == "--byte-order" || a == "--dat") && i + 1 < args.size()) {
      const QString& value = args[++i];
      if (a == "--script") {
        o.script = value;
      } else if (a == "--dat") {
        o.dats << value;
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
  if (!o.dats.isEmpty() && o.command != "dump" && o.command != "verify") return std::nullopt;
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

struct JobKindText {
  const char* command;
  int32_t type;
  const char* refusal;  // for save transfers of a cartridge whose save is not SRAM
  const char* start_line;
};

const JobKindText kJobs[] = {
    {"dump", kJobDumpRom, nullptr, QT_TRANSLATE_NOOP("MainTab", "Reading data from ROM to file:")},
    {"read-save", kJobReadSave, QT_TRANSLATE_NOOP("MainTab", "Not enabled (EEP/FRAM Read) in this client"),
     QT_TRANSLATE_NOOP("MainTab", "Reading data from save to file:")},
    {"write-save", kJobWriteSave, QT_TRANSLATE_NOOP("MainTab", "Not enabled (EEP/FRAM Write) in this client"),
     QT_TRANSLATE_NOOP("MainTab", "Writing save to cartridge from file:")},
};

// The sizes of a job: the identified cartridge's, else the size given. A job on a cartridge that
// was not identified and without a size is refused: its size would be a guess.
struct JobSizes {
  int32_t rom_size = 0;
  int32_t ram_type = 0;
  int32_t ram_size = 0;
  QString line;  // which size the job uses, and where it comes from
};

std::optional<JobSizes> job_sizes(const InfoReport& report, const Options& o, const JobKindText& kind) {
  const bool save_job = kind.type != kJobDumpRom;
  const n64_detected_settings detected = n64_settings_for(report.pcb);
  JobSizes sizes;
  QString source;
  if (report.detected && (!save_job || detected.has_save)) {
    sizes = {detected.rom_size, detected.has_save ? detected.ram_type : 0, detected.ram_size, {}};
    source = tr("from the cartridge");
  } else if (o.size) {
    sizes = {*o.size, 0, *o.size, {}};
    source = tr("from --size");
  } else if (o.size_auto) {
    if (!(sizes.rom_size = probe_rom_size(print_log))) return std::nullopt;
    source = tr("probed on the bus");
  } else {
    print_log(report.detected ? tr("The cartridge has no save memory; give a save size with --size BYTES.")
                              : tr("The cartridge was not identified; give its size with --size BYTES."));
    return std::nullopt;
  }
  sizes.line = save_job ? tr("Save size: %1 bytes (%2).").arg(sizes.ram_size).arg(source)
                        : tr("ROM size: %1 bytes (%2).").arg(sizes.rom_size).arg(source);
  return sizes;
}

int run_job(QCoreApplication& app, const Options& o, const JobKindText& kind) {
  QString script = o.script.isEmpty() ? default_script_path() : o.script;
  if (!QFile::exists(script)) {
    print_log(tr("Not exists script file :"));
    print_log(script);
    print_log(kSeparator);
    return 1;
  }

  // What is in the slot, as the page's Info shows it, and the sizes that follow from it.
  InfoReport report = n64_info_request();
  print_report(report);
  if (!report.closed) return 1;
  std::optional<JobSizes> sizes = job_sizes(report, o, kind);
  if (!sizes) return o.size_auto ? 1 : kExitUsage;
  if (kind.refusal && sizes->ram_type != 0) {
    print_log(tr(kind.refusal));
    return 1;
  }
  print_log(sizes->line);

  FamicomThread job;
  job.script_path = script;
  job.file_path = o.file;
  job.type = kind.type;
  job.ram_type = sizes->ram_type;
  job.data_size = sizes->rom_size;
  job.ram_size = sizes->ram_size;
  job.check = 0;
  job.byte_order = int32_t(o.byte_order.value_or(N64ByteOrder::kBigEndian));
  job.dat_paths = o.dats;

  ProgressBar bar(stderr);
  int result = 0;
  QString verdict;
  QObject::connect(&job, &FamicomThread::verdict, &app, [&](int, const QString& text) { verdict = text; });
  QObject::connect(&job, &FamicomThread::log, &app, [&](const QString& text) {
    bar.clear();
    print_log(text);
  });
  QObject::connect(&job, &FamicomThread::set_progress, &app, [&](int ile, int max) { bar.update(ile, max); });
  QObject::connect(&job, &FamicomThread::error, &app, [&](int err) {
    bar.clear();
    if (err == 1) print_log(tr(">Success!"));
    if (err == 0) print_log(tr(">Operation failure."));
    if (!verdict.isEmpty()) print_log(verdict);
    print_log(kSeparator);
    result = err;
    app.quit();
  });

  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  bar.start();
  job.start_job();
  print_log(tr(kind.start_line) + "\n" + o.file);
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
  if (o->command == "verify") return verify_image_file(o->file, o->dats, print_log);
  for (const JobKindText& kind : kJobs)
    if (o->command == kind.command) return run_job(app, *o, kind);
  fputs(kUsage, stderr);
  return kExitUsage;
}
