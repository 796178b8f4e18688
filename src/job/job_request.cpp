/*
 * Carries a job from the front end's wishes to a running thread, with the JobRequest as the state
 * every step shares. Identification fills in the cartridge and the claim, which the size choice
 * then weighs against values set by hand. The save type check relies on the type that choice
 * stored, so it must come after it. Starting the job copies the request into the thread's record
 * and gives the claim away.
 */
#include "job_request.h"

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

#include "famicom_thread.h"

namespace {
// The request's texts belong to the N64 page and are translated under its name.
QString tr(const char* text) { return QCoreApplication::translate("MainTab", text); }

// "ROM size: 8388608 bytes (set by hand; the cartridge's table row says 16777216)."
QString size_line(const char* what, int32_t size, std::optional<int32_t> table, const char* hand_source) {
  QString source;
  if (!hand_source)
    source = tr("from the cartridge");
  else if (table && *table != size)
    source = tr("%1; the cartridge's table row says %2").arg(tr(hand_source)).arg(*table);
  else
    source = tr(hand_source);
  // The size fills %1 and the source %2; the source goes in last, so no later arg() can touch its
  // text.
  return tr(what).arg(size).arg(source);
}
}  // namespace

RequestEnd check_script(const JobRequest& request) {
  if (access(request.script_path.constData(), F_OK) == 0) return {};
  return {{tr("Not exists script file :"), QFile::decodeName(request.script_path)}, true};
}

InfoReport identify(JobRequest& request) {
  InfoReport report = n64_info_request();
  request.identified = report.detected;
  request.cartridge = report.pcb;
  // The claim moves into the request, so the report returned to the front end no longer holds it.
  request.claim = std::move(report.claim);
  return report;
}

SizeGap choose_sizes(JobRequest& request, const HandSizes& hand, QString& line) {
  const n64_detected_settings table = n64_settings_for(request.cartridge);
  // The table's values count only for an identified cartridge; otherwise they stay empty, so that
  // a missing size shows as a gap and not as a number.
  const std::optional<int32_t> table_rom = request.identified ? std::optional<int32_t>(table.rom_size) : std::nullopt;
  const bool table_save = request.identified && table.has_save;
  const std::optional<int32_t> table_ram = table_save ? std::optional<int32_t>(table.ram_size) : std::nullopt;
  const char* by_hand = hand.source ? hand.source : QT_TRANSLATE_NOOP("MainTab", "set by hand");

  const std::optional<int32_t> rom = hand.rom_size ? hand.rom_size : table_rom;
  // A FlashRAM chip has one size: a FlashRAM named by hand without a size has that one.
  const bool flash_size = !hand.ram_size && hand.ram_type == kSaveFlashRam;
  // A FlashRAM named by hand gets 131072 even where the table's row says 32768; the line then ends
  // "(of a FlashRAM; the cartridge's table row says 32768)."
  const std::optional<int32_t> ram = hand.ram_size ? hand.ram_size : flash_size ? kFlashRamSize : table_ram;
  line.clear();
  if (request.kind->size == JobSize::kRom) {
    if (!rom) return SizeGap::kNotIdentified;
    line = size_line(QT_TRANSLATE_NOOP("MainTab", "ROM size: %1 bytes (%2)."), *rom, table_rom,
                     hand.rom_size ? by_hand : nullptr);
  } else if (request.kind->size == JobSize::kSave) {
    // An identified cartridge without a size here has no save in its table row, which calls for
    // other advice than an unknown cartridge.
    if (!ram) return request.identified ? SizeGap::kNoSave : SizeGap::kNotIdentified;
    line = size_line(QT_TRANSLATE_NOOP("MainTab", "Save size: %1 bytes (%2)."), *ram, table_ram,
                     hand.ram_size ? by_hand : flash_size ? QT_TRANSLATE_NOOP("MainTab", "of a FlashRAM") : nullptr);
  }
  // A size the kind does not need may still be unknown here and is stored as 0.
  request.rom_size = rom.value_or(0);
  request.ram_size = ram.value_or(0);
  // The save of an unidentified cartridge whose type nobody named is taken as SRAM, the commonest.
  request.ram_type = hand.ram_type ? *hand.ram_type : table_save ? table.ram_type : 0;
  request.size_line = line;
  return SizeGap::kNone;
}

RequestEnd check_save_type(const JobRequest& request) {
  if (job_script(*request.kind, request.ram_type)) return {};
  return {{tr(request.kind->refusal)}, false};
}

void start_job(FamicomThread& job, JobRequest& request) {
  job.wait();  // the record is the previous job's until its run() has returned
  job.script_path = request.script_path;
  job.file_path = request.file_path;
  job.type = request.kind->kind;
  job.ram_type = request.ram_type;
  job.data_size = request.rom_size;
  job.ram_size = request.ram_size;
  job.check = request.check;
  job.byte_order = int32_t(request.byte_order);
  job.title = QString::fromStdString(request.cartridge.title);
  // The job takes over the claim and the request is left without one, so another start from it
  // needs identify again.
  job.claim = std::move(request.claim);
  job.dat_paths = request.dat_paths;
  job.passes = request.passes;
  job.report_path = request.report_path;
  job.size_line = request.size_line;
  job.program = request.program;
  job.start_job();
}

QString start_line(const JobRequest& request) {
  return tr(request.kind->start_line) + QStringLiteral("\n") + QFile::decodeName(request.file_path);
}
