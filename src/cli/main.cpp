// z64cli: the N64 page's information request and cartridge jobs without a window.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "famicom_thread.h"
#include "image_tools.h"
#include "info_request.h"
#include "interruption.h"
#include "job_request.h"
#include "progress_bar.h"
#include "script_location.h"
#include "selection.h"
#include "standard_options.h"

namespace {
const char kUsage[] =
    "usage: z64cli info\n"
    "       z64cli dump FILE [--size SIZE|auto] [--byte-order z64|v64|n64] [--passes N] [--report PATH]\n"
    "                        [--dat FILE]... [--script PATH]\n"
    "       z64cli read-save FILE [--size SIZE] [--save-type sram|flashram] [--script PATH]\n"
    "       z64cli write-save FILE [--size SIZE] [--save-type sram|flashram] [--script PATH]\n"
    "       z64cli verify FILE [--dat FILE]...\n"
    "       z64cli --help | -h | --version\n";
const char kHelp[] =
    "\n"
    "The jobs of the Z64 Aradad window without a window, on the dumper's volume as the desktop\n"
    "mounts it: under /run/media/$USER/, /media/$USER/ or /media/ (/Volumes/ where it exists), or\n"
    "under the directory named by Z64_MOUNT_ROOT.\n"
    "  info         the device's and the cartridge's information\n"
    "  dump         the cartridge ROM into FILE (size: the identified cartridge's, else --size)\n"
    "  read-save    the save (SRAM or FlashRAM) into FILE\n"
    "  write-save   FILE into the save (SRAM or FlashRAM)\n"
    "  verify       the checks a dump ends with, on an image FILE in any byte order\n"
    "  --size SIZE  the size of a cartridge the table does not know: bytes (8388608), hex\n"
    "               (0x800000), K or M for KiB or MiB (512K, 8M), Kbit or Mbit (64Mbit); at most\n"
    "               64M for a ROM, 128K for a save, as in the window's settings box\n"
    "  --save-type sram|flashram   the save of a cartridge the table does not know (flashram: 128K)\n"
    "  --script     another dump script than mapper/n64.nut beside the program (or installed)\n"
    "  --size auto  dump: find the ROM size of an unidentified cartridge on the bus\n"
    "  --byte-order z64|v64|n64   dump: the image big-endian (as delivered), byte- or word-swapped\n"
    "  --passes N   dump: read the cartridge N times (2 to 16); any difference fails the dump, no file\n"
    "  --report PATH  dump: a plain-text report of the dump (header, sums, verdicts, passes) for keeping\n"
    "  --dat FILE   dump, verify: a No-Intro DAT (clrmamepro or XML) to look the image up in, besides\n"
    "               the built-in one and those in $XDG_DATA_HOME/z64aradad/dat/\n"
    "While a job transfers: a bar with bytes, speed and time left on a terminal (stderr), and a\n"
    "\"Progress: \" line at least every tenth of a transfer when stdout is not a terminal.\n"
    "Ctrl-C, SIGTERM, SIGHUP, SIGQUIT or a closed stdout stop a dump or a save read at its next\n"
    "piece (no file is written); a save write is finished, checked and the previous save written\n"
    "back first. A line says what happened; a job it stopped ends z64cli by that signal.\n"
    "The exit status is 0 exactly when the job ended with \">Success!\"; for verify, exactly when\n"
    "the image is a dump a No-Intro DAT lists.\n";
constexpr int kExitUsage = 2;
constexpr int32_t kMaxPasses = 16;
constexpr char kSeparator[] = "----------------------------------------";

// The texts are the N64 page's and share its translation context.
QString tr(const char* text) { return QCoreApplication::translate("MainTab", text); }

struct Options {
  QString command;
  QByteArray file;  // as the command line gives it: bytes, whatever their encoding
  int32_t passes = 1;  // dump: reads that must agree
  QByteArray report;   // dump: the report's path, bytes as file
  std::optional<int32_t> size;
  bool size_auto = false;  // dump: probe the size of a cartridge nothing identifies
  std::optional<N64ByteOrder> byte_order;
  std::optional<int32_t> save_type;  // a SaveType, for a cartridge the table does not know
  QByteArray script;  // bytes, as file
  QList<QByteArray> dats;  // dump, verify: DATs to look the image up in, bytes as file
};

// A byte count as a user writes it: bytes, hex, K or M (KiB, MiB), Kbit or Mbit (the unit of
// cartridge sizes): 8388608, 0x800000, 8M, 64Mbit, 512K.
std::optional<int32_t> parse_size(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^(?:0x([0-9a-f]+)|([0-9]+)(k|kib|m|mib|kbit|mbit)?)$"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch()) return std::nullopt;
  struct Unit {
    const char* suffix;
    qint64 bytes;
  };
  static const Unit kUnits[] = {{"", 1},           {"k", 1024},          {"kib", 1024},    {"m", 1 << 20},
                                {"mib", 1 << 20}, {"kbit", 1024 / 8}, {"mbit", (1 << 20) / 8}};
  bool ok = false;
  const qint64 number = m.capturedLength(1) ? m.captured(1).toLongLong(&ok, 16) : m.captured(2).toLongLong(&ok, 10);
  const QString suffix = m.captured(3).toLower();
  for (const Unit& unit : kUnits) {
    if (suffix != QLatin1String(unit.suffix)) continue;
    if (!ok || number <= 0 || number > INT32_MAX / unit.bytes) return std::nullopt;
    return int32_t(number * unit.bytes);
  }
  return std::nullopt;
}

// Whether two paths name one file: the same inode where both exist, else the same absolute path.
bool same_file(const QByteArray& a, const QByteArray& b) {
  struct stat sa, sb;
  if (stat(a.constData(), &sa) == 0 && stat(b.constData(), &sb) == 0) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(a))) ==
         QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(b)));
}

// The options, or what was wrong with them.
struct Parsed {
  std::optional<Options> options;
  QString error;
  bool help = false;  // -h or --help among the arguments: the help answers them
};

Parsed parse(const std::vector<QByteArray>& words) {
  QStringList args;
  for (const QByteArray& word : words) args << QString::fromLocal8Bit(word);
  auto wrong = [](const QString& why) { return Parsed{std::nullopt, why}; };
  if (args.size() < 2) return wrong(QStringLiteral("no command given"));
  for (const QString& a : args.mid(1))
    if (a == "-h" || a == "--help") return Parsed{std::nullopt, {}, true};
  Options o;
  o.command = args[1];
  QStringList seen;  // the options given so far: each once, --dat excepted
  const bool job = job_kind_named(o.command) != nullptr;
  if (!job && o.command != "info" && o.command != "verify")
    return wrong(QStringLiteral("unknown command '%1'").arg(o.command));
  for (int i = 2; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == "--size" || a == "--script" || a == "--byte-order" || a == "--dat" || a == "--save-type" ||
        a == "--passes" || a == "--report") {
      if (!job && !(a == "--dat" && o.command == "verify"))
        return wrong(QStringLiteral("%1 is for the jobs (dump, read-save, write-save), not %2").arg(a, o.command));
      if (i + 1 == args.size()) return wrong(QStringLiteral("%1 needs a value").arg(a));
      // Given twice, one of the two would be dropped without a word.
      if (a != "--dat" && seen.contains(a)) return wrong(QStringLiteral("%1 is given twice").arg(a));
      seen << a;
      const QString& value = args[++i];
      if (a == "--script") {
        o.script = words[size_t(i)];
      } else if (a == "--save-type") {
        if (value != "sram" && value != "flashram")
          return wrong(QStringLiteral("--save-type %1: give sram or flashram").arg(value));
        o.save_type = value == "sram" ? kSaveSram : kSaveFlashRam;
      } else if (a == "--dat") {
        o.dats << words[size_t(i)];
      } else if (a == "--report") {
        o.report = words[size_t(i)];
      } else if (a == "--passes") {
        bool number = false;
        o.passes = value.toInt(&number);
        if (!number || o.passes < 2 || o.passes > kMaxPasses)
          return wrong(QStringLiteral("--passes %1: give a number of reads from 2 to %2").arg(value).arg(kMaxPasses));
      } else if (a == "--byte-order") {
        if (!(o.byte_order = parse_byte_order(value)))
          return wrong(QStringLiteral("--byte-order %1: give z64, v64 or n64").arg(value));
      } else if (value == "auto") {
        o.size_auto = true;
      } else if (!(o.size = parse_size(value))) {
        return wrong(QStringLiteral("--size %1 is not a size: give bytes (8388608), hex (0x800000), K or M "
                                    "(512K, 8M), Mbit (64Mbit) or auto")
                         .arg(value));
      }
    } else if (a.startsWith("-")) {
      return wrong(QStringLiteral("unknown option %1").arg(a));
    } else if (!o.file.isEmpty()) {
      return wrong(QStringLiteral("one FILE only: '%1' is a second one").arg(a));
    } else {
      o.file = words[size_t(i)];
    }
  }
  if (o.command == "info" && !o.file.isEmpty()) return wrong(QStringLiteral("info takes no FILE"));
  if (o.command != "info" && o.file.isEmpty()) return wrong(QStringLiteral("%1 needs a FILE").arg(o.command));
  if (!o.dats.isEmpty() && o.command != "dump" && o.command != "verify")
    return wrong(QStringLiteral("--dat is for dump and verify only"));
  for (const auto& [given, option] : {std::pair{o.size_auto, "--size auto"}, std::pair{bool(o.byte_order), "--byte-order"},
                                      std::pair{o.passes > 1, "--passes"}, std::pair{!o.report.isEmpty(), "--report"}})
    if (given && o.command != "dump") return wrong(QStringLiteral("%1 is for dump only").arg(option));
  // No N64 cartridge holds more than the window's settings box offers: beyond it a job would read
  // bytes that are no ROM or save and call them a dump.
  if (o.size && job) {
    const bool rom = job_kind_named(o.command)->size == JobSize::kRom;
    const sel_entry& largest = rom ? sel_rom_size[std::size(sel_rom_size) - 1] : sel_ram_size[std::size(sel_ram_size) - 1];
    if (*o.size > largest.value)
      return wrong(QStringLiteral("--size %1 is more than an N64 cartridge's %2: at most %3 bytes (%4)")
                       .arg(args[args.indexOf(QStringLiteral("--size")) + 1], rom ? "ROM" : "save")
                       .arg(largest.value)
                       .arg(QString::fromLatin1(largest.name)));
  }
  if (!o.report.isEmpty() && same_file(o.report, o.file))
    return wrong(QStringLiteral("--report %1 is the dump's own FILE: the report would replace the image")
                     .arg(QFile::decodeName(o.report)));
  if (o.save_type && (o.command == "dump" || !job))
    return wrong(QStringLiteral("--save-type is for read-save and write-save, not %1").arg(o.command));
  return {o, {}};
}

// One log message as lines: line breaks of its own are kept, a trailing one is not doubled.
void print_log(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");
  if (t.endsWith('\n')) t.chop(1);
  const QByteArray line = t.toUtf8() + '\n';
  // A closed output (z64cli ... | head) is a hangup: nobody reads what the job says any more.
  if (fwrite(line.constData(), 1, size_t(line.size()), stdout) != size_t(line.size()) || fflush(stdout) != 0)
    interrupt_for_closed_output();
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

// Logs the lines that end a request; true when there were any.
bool ended(const RequestEnd& end) {
  for (const QString& line : end.lines) print_log(line);
  if (end.separator) print_log(kSeparator);
  return end.ended();
}

// Said where it can still be read: standard error when standard output is closed.
void print_last_word(const QString& line) {
  print_log(line);
  if (interruption_signal() == SIGPIPE) fprintf(stderr, "%s\n", line.toUtf8().constData());
}

// An interruption before the job starts ends the request there.
void stop_if_interrupted() {
  if (int s = interruption_signal()) {
    print_last_word(tr("Interrupted by %1 before the job started: nothing was written.").arg(interruption_name(s)));
    end_by_interruption();
  }
}

int run_job(QCoreApplication& app, const Options& o, const JobKindRow& kind) {
  const bool save_write = kind.file == JobFile::kInput;
  watch_interruptions(save_write,
                      save_write ? tr("\nInterrupted: the save write is finished and read back, or the previous save "
                                      "written back, before z64cli ends.\n").toUtf8()
                                 : tr("\nInterrupted: the job stops; its file is not written.\n").toUtf8(),
                      tr("Still finishing the save write: the cartridge must not keep half a save.\n").toUtf8());
  JobRequest request;
  request.kind = &kind;
  request.script_path = o.script.isEmpty() ? QFile::encodeName(default_script_path()) : o.script;
  if (ended(check_script(request))) return 1;

  // What is in the slot, as the page's Info shows it, and the sizes that follow from it. The
  // dumper stays claimed from here to the job's end.
  InfoReport report = identify(request);
  print_report(report);
  stop_if_interrupted();
  if (!report.closed) return 1;
  HandSizes hand;
  hand.source = QT_TRANSLATE_NOOP("MainTab", "from --size");
  if (kind.size == JobSize::kSave) {
    hand.ram_size = o.size;
    hand.ram_type = o.save_type;
  }
  if (kind.size == JobSize::kRom) hand.rom_size = o.size;
  if (kind.size == JobSize::kRom && !o.size && o.size_auto && !report.detected) {
    const int32_t probed = probe_rom_size(print_log);
    if (probed == 0) return 1;
    hand.rom_size = probed;
    hand.source = QT_TRANSLATE_NOOP("MainTab", "probed on the bus");
  }
  QString sizes;
  const SizeGap gap = choose_sizes(request, hand, sizes);
  if (gap != SizeGap::kNone) {
    // --size auto probes ROM sizes only; a save's size must be given.
    print_log(gap == SizeGap::kNoSave
                  ? tr("The cartridge has no save memory; give a save size with --size (32K, 256Kbit).")
              : kind.size == JobSize::kSave
                  ? tr("The cartridge was not identified; give its save size with --size (32K, 256Kbit).")
                  : tr("The cartridge was not identified; give its size with --size (8M, 64Mbit, 0x800000) "
                       "or let --size auto find it on the bus."));
    return kExitUsage;
  }
  if (ended(check_save_type(request))) return 1;
  print_log(sizes);
  stop_if_interrupted();

  request.file_path = o.file;
  request.byte_order = o.byte_order.value_or(N64ByteOrder::kBigEndian);
  request.dat_paths = o.dats;
  request.passes = o.passes;
  request.report_path = o.report;
  request.program = QStringLiteral("z64cli " Z64_VERSION);

  FamicomThread job;
  ProgressBar bar(stderr, stdout);
  int result = 0;
  QString verdict;
  QObject::connect(&job, &FamicomThread::verdict, &app, [&](int, const QString& text) { verdict = text; });
  // A reader that went away stops the job at its next step, before a write to it fails.
  QObject::connect(&job, &FamicomThread::log, &app, [&](const QString& text) {
    check_output_open();
    bar.clear();
    print_log(text);
  });
  QObject::connect(&job, &FamicomThread::set_progress, &app, [&](int ile, int max) {
    check_output_open();
    bar.update(ile, max);
  });
  QObject::connect(&job, &FamicomThread::error, &app, [&](int err) {
    bar.clear();
    if (err == 1) print_log(tr(">Success!"));
    if (err == 0) print_log(tr(">Operation failure."));
    if (!verdict.isEmpty()) print_log(verdict);
    print_log(kSeparator);
    result = err;
    app.quit();
  });

  bar.start();
  start_job(job, request);
  print_log(start_line(request));
  app.exec();
  job.wait();
  if (int s = interruption_signal()) {
    print_last_word(job.interruption_line(s, result == 1, QFile::decodeName(o.file)));
    if (result != 1) end_by_interruption();
  }
  return result == 1 ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (answer_standard_option(argc, argv, "z64cli", (std::string(kUsage) + kHelp).c_str())) return 0;
  ignore_broken_pipe();
  // The arguments as bytes: a file name that is not text in the locale's encoding stays itself.
  const std::vector<QByteArray> words(argv, argv + argc);
  QCoreApplication app(argc, argv);
  const Parsed parsed = parse(words);
  const std::optional<Options>& o = parsed.options;
  if (parsed.help) {
    printf("%s%s", kUsage, kHelp);
    return 0;
  }
  if (!o) {
    fprintf(stderr, "z64cli: %s\n%s", parsed.error.toUtf8().constData(), kUsage);
    return kExitUsage;
  }
  if (o->command == "info") return info();
  if (o->command == "verify") return verify_image_file(o->file, o->dats, print_log);
  return run_job(app, *o, *job_kind_named(o->command));
}
