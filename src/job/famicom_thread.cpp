#include "famicom_thread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <memory>
#include <optional>

#include "blowfish.h"
#include "dump_record.h"
#include "info_request.h"
#include "interruption.h"
#include "job_files.h"
#include "job_verdict.h"
#include "n64_bus.h"
#include "n64_byte_order.h"
#include "n64_header.h"
#include "n64_image_check.h"
#include "n64_verify.h"
#include "save_backup.h"
#include "slots.h"
#include "script.h"
#include "sys_cmd.h"
#include "translated.h"
#include "usb.h"

namespace {
// The job buffer is an anonymous mapping: page-aligned, as the uncached device reads that go
// straight into it want, and zero-filled by the kernel, so bytes a script leaves unfilled never
// carry stale memory into a file. Large buffers are laid on huge pages where the system offers
// them: faulting in 64 MiB page by page costs more than the transfer itself.
constexpr size_t kHugePage = size_t(2) << 20;
// Bytes of the ROM start read to tell a cartridge from an empty slot: one whole device read.
constexpr int kSlotProbeSize = 1024;

class JobBuffer {
 public:
  JobBuffer() = default;
  JobBuffer(const JobBuffer&) = delete;
  JobBuffer& operator=(const JobBuffer&) = delete;
  ~JobBuffer() { release(); }

  unsigned char* allocate(int32_t size) {
    release();
    if (size < 0) return nullptr;
    length_ = size_t(size) + kHugePage;
    void* p = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      length_ = 0;
      return nullptr;
    }
    base_ = static_cast<unsigned char*>(p);
    auto aligned = (reinterpret_cast<uintptr_t>(base_) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    data_ = reinterpret_cast<unsigned char*>(aligned);
#ifdef MADV_HUGEPAGE
    if (size_t(size) >= kHugePage) madvise(data_, size_t(size), MADV_HUGEPAGE);
#endif
    return data_;
  }

  void release() {
    if (base_) munmap(base_, length_);
    base_ = data_ = nullptr;
    length_ = 0;
  }

 private:
  unsigned char* base_ = nullptr;
  unsigned char* data_ = nullptr;
  size_t length_ = 0;
};

JobVerdictLevel verdict_level(N64DumpLevel level) {
  switch (level) {
    case N64DumpLevel::kGood:
      return kVerdictGood;
    case N64DumpLevel::kUnverified:
      return kVerdictUnverified;
    case N64DumpLevel::kBad:
      break;
  }
  return kVerdictBad;
}

// Flash payloads are enciphered under the device key: the first 8 bytes of the serial number
// answer. The answer's success is not looked at.
void key_cipher_with_device_serial() {
  constexpr int kSerialAnswer = 16;
  unsigned char key[kSerialAnswer] = {};
  sys_get_serial_number(key, kSerialAnswer);
  bf_init(key);
}

// Set once by request_job_cancel_from_signal, never cleared.
std::atomic<int32_t> g_process_cancel{0};
static_assert(std::atomic<int32_t>::is_always_lock_free, "a signal handler stores into it");

// An empty slot answers the header read with the open-bus pattern; nothing is transferred then.
// The read position goes back to the ROM's first byte, where a job's script starts reading.
bool cartridge_in_slot(FamicomThread* job) {
  unsigned char header[kSlotProbeSize];
  bool read = p_n64_set_address(kN64RomStart) != 0 && p_cpu_read(kN64RomStart, header, kSlotProbeSize) == kSlotProbeSize &&
              p_n64_set_address(kN64RomStart) != 0;
  if (!read) {
    emit job->log(FamicomThread::tr("Read ROM error."));
    return false;
  }
  if (n64_is_open_bus(header, kSlotProbeSize, uint32_t(kN64RomStart))) {
    emit job->log(FamicomThread::tr("No cartridge."));
    return false;
  }
  return true;
}
}  // namespace

FamicomThread::~FamicomThread() { wait(); }

QString FamicomThread::report_failure_line(const QString& reason) const {
  return tr("The report could not be written: ") + QFile::decodeName(report_path) + " (" + reason + ")";
}

void FamicomThread::write_report(OutputFile& out, const N64HeaderFields& header, const N64Verification& v,
                                 const QStringList& check_lines, const QString& verdict_line) {
  DumpReport r;
  r.program = program;
  const QDateTime now = QDateTime::currentDateTime();
  r.when = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);  // local time with its offset
  r.device_label = QString::fromLatin1(g_szLabel);
  r.device_firmware = QString::fromLatin1(g_szVersion);
  r.file = QFile::decodeName(file_path);
  static const char* const kOrders[] = {"z64", "v64", "n64"};
  r.byte_order = QLatin1String(kOrders[byte_order >= 0 && byte_order < 3 ? byte_order : 0]);
  r.header = header;
  r.boot_chip = translated(n64_boot_chip_text(v));
  r.rom_size = data_size;
  r.size_line = size_line;
  r.check_lines = check_lines;
  r.verdict = verdict_line;
  r.passes = passes;
  const QByteArray text = dump_report_text(r).toUtf8();
  QString reason;
  // Its file was created before the transfer; the image is already whole: a report that still
  // cannot be written (the disk filled up) is said, the dump stands.
  if (!out.commit(reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()), reason))
    emit log(report_failure_line(reason));
  else
    emit log(tr("Report written: ") + QFile::decodeName(report_path));
}

void FamicomThread::start_job() {
  wait();
  start(QThread::NormalPriority);
}

void FamicomThread::canceled() { cancel_flag.store(1); }

void FamicomThread::report(const char* text, const std::vector<std::string>& args) {
  QString line = tr(text);
  for (const std::string& arg : args) line = line.arg(QString::fromStdString(arg));
  emit log(line);
}

namespace {
// A runaway recursion's error report names every one of up to a million frames: shown whole, it
// would bury the log and keep the window busy for minutes. The first messages tell the story.
constexpr int64_t kScriptMessagesShown = 2000;
}  // namespace

void FamicomThread::print(const std::string& text) {
  if (++m_script_messages <= kScriptMessagesShown) emit log(QString::fromStdString(text));
}

void FamicomThread::progress(int32_t done, int32_t total) {
  if (image_check_) image_check_->arrived(done);
  emit set_progress(done, total);
}

void request_job_cancel_from_signal() { g_process_cancel.store(1); }

bool FamicomThread::cancel_requested() const { return cancel_flag.load() == 1 || g_process_cancel.load() == 1; }

bool FamicomThread::keep_old_save(const unsigned char* save, size_t length) {
  QString reason;
  m_backup = keep_save_backup(save, length, save_backup_name(title, QDateTime::currentDateTime()), reason);
  if (m_backup.isEmpty()) {
    emit log(tr("The save on the cartridge could not be kept in %1 (%2); nothing was written.")
                 .arg(save_backup_dir(), reason));
    return false;
  }
  emit log(tr("The save on the cartridge is kept in %1.").arg(m_backup));
  return true;
}

namespace {
// The user's file of a writing job, read whole before the dumper is touched: a file that cannot
// be the job's input is refused before anything is sent. A save file must be exactly the save's
// size. Empty after a line saying why.
std::optional<QByteArray> read_input(FamicomThread* job, const JobKindRow& kind) {
  const QString path_text = QFile::decodeName(job->file_path);
  if (kind.size == JobSize::kInputFile && file_size_at(job->file_path.constData()) == 0) {
    // A missing file has size 0 too.
    emit job->log(FamicomThread::tr("Read ROM file (") + path_text + FamicomThread::tr(") error."));
    return std::nullopt;
  }
  QFile* in = open_file_read(job->file_path.constData());
  const int open_error = errno;
  emit job->log(FamicomThread::tr("Read file :") + path_text);
  if (!in) {
    emit job->log(FamicomThread::tr("Open File error.") + QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(strerror(open_error))));
    return std::nullopt;
  }
  const qint64 size = file_size_read(in);
  if (kind.size == JobSize::kSave && size != job->ram_size) {
    emit job->log(FamicomThread::tr("The file holds %1 bytes and the cartridge's save %2: a save file must be "
                                    "exactly the save's size. Nothing was written.")
                      .arg(size)
                      .arg(job->ram_size));
    close_file_read(in);
    return std::nullopt;
  }
  QByteArray bytes(int(std::min<qint64>(size, INT32_MAX)), Qt::Uninitialized);
  const bool whole = size <= INT32_MAX && read_file(in, reinterpret_cast<unsigned char*>(bytes.data()),
                                                    uint32_t(bytes.size())) == bytes.size();
  close_file_read(in);
  if (!whole) {
    emit job->log(FamicomThread::tr("Read File error."));
    return std::nullopt;
  }
  emit job->log(FamicomThread::tr("Read ") + QString::number(bytes.size()) + FamicomThread::tr(" Bytes"));
  return bytes;
}

// Finds and claims the dumper for a job that was given no claim. Null after a line saying why.
std::shared_ptr<DeviceClaim> claim_device(FamicomThread* job) {
  std::unique_ptr<DeviceClaim> claim;
  bool busy = false;
  const bool found = usb_open_port_claimed(claim, busy);
  if (busy) {
    emit job->log(FamicomThread::tr("The dumper is busy with another job."));
    return nullptr;
  }
  if (!found) {
    emit job->log(FamicomThread::tr("Can not found device."));
    for (const QString& line : device_not_found_lines()) emit job->log(line);
    return nullptr;
  }
  if (!claim->held()) {
    emit job->log(FamicomThread::tr("Initialize device error."));
    return nullptr;
  }
  return claim;
}
}  // namespace

QString FamicomThread::interruption_line(int signal_number, bool succeeded, const QString& file) const {
  const QString by = QString::fromLatin1(interruption_name(signal_number));
  if (job_kind(type)->file == JobFile::kInput) {
    switch (save_state) {
      case ScriptJob::SaveState::kNew:
        return tr("Interrupted by %1: the save write was finished and read back equal; the cartridge holds the new "
                  "save.").arg(by);
      case ScriptJob::SaveState::kPrevious:
        return tr("Interrupted by %1: the save write was undone and read back; the cartridge keeps its previous "
                  "save.").arg(by);
      case ScriptJob::SaveState::kUntouched:
        return tr("Interrupted by %1 before the save was written: the cartridge keeps its save.").arg(by);
      case ScriptJob::SaveState::kUnknown:
        break;
    }
    return tr("Interrupted by %1: the previous save could not be written back; the cartridge's save may be part "
              "old, part new. Write the kept previous save back.").arg(by);
  }
  return succeeded ? tr("Interrupted by %1 after the job was done: %2 is complete.").arg(by, file)
                   : tr("Interrupted by %1: the job stopped. %2 was not written; a file that was there under that "
                        "name is untouched.").arg(by, file);
}

QString FamicomThread::failed_save_verdict(JobFile file) const {
  if (file == JobFile::kOutput) return tr("Verdict: no save was read and no file was written.");
  if (m_backup.isEmpty() || save_state == SaveState::kUntouched)
    return tr("Verdict: nothing was written; the cartridge keeps its save.");
  if (save_state == SaveState::kPrevious)
    return tr("Verdict: the new save was not kept: the cartridge's previous save was written "
              "back and reads back equal. It is also kept in %1.")
        .arg(m_backup);
  return tr("Verdict: the save write did not complete and the previous save could not be written back: the "
            "cartridge's save may be part old, part new. Clean the contacts and write the previous save, kept in "
            "%1, back before playing.")
      .arg(m_backup);
}

void FamicomThread::run() {
  block_interruptions_in_this_thread();
  cancel_flag.store(0);
  position = 0;
  buffer = nullptr;
  hold_cancel = false;
  stopped = false;
  m_backup.clear();
  m_script_messages = 0;
  // Held to the end of the job: another program's commands would move the read position under us.
  std::shared_ptr<DeviceClaim> held = std::move(claim);
  claim.reset();
  JobBuffer owned;
  std::unique_ptr<N64ImageCheck> check_sums;  // a dump is hashed while its bytes arrive
  const JobKindRow* kind = job_kind(type);
  QString failure_verdict = tr("Verdict: no dump was made and no file was written; mend what the lines above say and "
                               "dump again.");
  const JobFile kind_file = kind ? kind->file : JobFile::kOutput;
  auto finish = [&](bool ok) {
    if (m_script_messages > kScriptMessagesShown)
      emit log(tr("The script printed %1 more lines; they are not shown.").arg(m_script_messages - kScriptMessagesShown));
    image_check_ = nullptr;
    check_sums.reset();  // its threads read the buffer
    held.reset();        // free for the next request once the result is out
    // After a save write's own lines on what the cartridge keeps.
    if (!ok && cancel_requested()) {
      emit log(kind_file == JobFile::kOutput ? tr("The job was cancelled; no file was written.")
                                             : tr("The job was cancelled."));
      // Nothing to mend: the user stopped it.
      failure_verdict = tr("Verdict: cancelled: no dump was made and no file was written.");
    }
    if (!ok && kind && kind->rom_image) emit verdict(kVerdictBad, failure_verdict);
    if (!ok && kind && kind->size == JobSize::kSave) emit verdict(kVerdictBad, failed_save_verdict(kind_file));
    emit set_progress(1, 1);
    emit error(ok ? 1 : 0);
    buffer = nullptr;
    owned.release();
  };
  if (!kind) {
    emit log(tr("Unknow operate!"));
    return finish(false);
  }
  // The front ends refuse a save type first; a record filled otherwise is refused here.
  const ScriptKind* script = job_script(*kind, ram_type);
  if (!script) {
    emit log(QCoreApplication::translate("MainTab", kind->refusal));
    return finish(false);
  }
  if (script == kind->flashram_script && ram_size != kFlashRamSize) {
    emit log(tr("A FlashRAM save is %1 bytes, not %2: choose 128 K as the save size.").arg(kFlashRamSize).arg(ram_size));
    return finish(false);
  }
  const bool output_file = kind_file == JobFile::kOutput;
  // The path as bytes reaches the system; its text is for the log only.
  const QString path_text = QFile::decodeName(file_path);
  std::optional<QByteArray> input;
  if (!output_file && !(input = read_input(this, *kind))) return finish(false);

  if (!held && !(held = claim_device(this))) return finish(false);
  OutputFile output(file_path);
  QString reason;
  // The disk's room for the whole file is taken before the transfer: a full disk fails now, not
  // after minutes of reading.
  if (output_file && !output.create(reason, size_t(kind->size == JobSize::kRom ? data_size : ram_size))) {
    emit log(tr("Save file error.") + path_text + " (" + reason + ")");
    return finish(false);
  }
  // The report's name is tried before the transfer too: a report asked for that cannot be written
  // (no such folder, a name too long) fails the job before anything is read.
  const bool with_report = kind->rom_image && !report_path.isEmpty();
  OutputFile report_file(report_path);
  if (with_report && !report_file.create(reason)) {
    emit log(report_failure_line(reason));
    return finish(false);
  }
  if (f_n64_init() == 0) {
    emit log(tr("Initialize device error."));
    return finish(false);
  }
  if (kind->n64_slot && !cartridge_in_slot(this)) return finish(false);

  const int32_t size = input ? int32_t(input->size()) : kind->size == JobSize::kRom ? data_size : ram_size;
  data_size = size;
  buffer = owned.allocate(size);
  if (!buffer) {
    emit log(tr("Out of memory."));
    return finish(false);
  }
  if (input) std::copy(input->cbegin(), input->cend(), buffer);
  if (kind->rom_image) {
    check_sums = std::make_unique<N64ImageCheck>(buffer, size_t(size));
    image_check_ = check_sums.get();
  }
  if (kind->device_key) key_cipher_with_device_serial();

  if (!script_dump_execute(this, *script, script_path.toStdString())) return finish(false);
  // Every further pass reads the cartridge again into a second buffer, which must equal the first.
  JobBuffer again_owned;
  unsigned char* again = nullptr;
  if (kind->rom_image && passes > 1 && !(again = again_owned.allocate(size))) {
    emit log(tr("Out of memory."));
    return finish(false);
  }
  for (int32_t pass = 2; again && pass <= passes; ++pass) {
    image_check_ = nullptr;  // the sums are the first pass's
    unsigned char* first = buffer;
    emit log(tr("Pass %1 of %2: reading the cartridge again.").arg(pass).arg(passes));
    // The script starts reading at the read position, which the last pass left at the ROM's end.
    if (p_n64_set_address(kN64RomStart) == 0) {
      emit log(tr("Read ROM error."));
      return finish(false);
    }
    buffer = again;
    position = 0;
    const bool read = script_dump_execute(this, *script, script_path.toStdString());
    buffer = first;
    if (!read) return finish(false);
    const PassDifference difference = compare_passes(first, again, size_t(size));
    if (difference.count != 0) {
      emit log(pass_difference_line(pass, passes, difference));
      failure_verdict = tr("Verdict: bad dump: the passes differ, so the cartridge does not read the same twice; "
                           "no file was written. Clean the cartridge's contacts and dump again.");
      return finish(false);
    }
    emit log(tr("Pass %1 of %2 is the same as pass 1.").arg(pass).arg(passes));
  }
  // A cancel that came after the last piece still keeps the file from being written.
  if (output_file && cancel_requested()) return finish(false);

  // The sums are of the image as delivered: it is checked before the buffer is put in another
  // order, otherwise once the file is written.
  QStringList check_lines;
  JobVerdictLevel level = kVerdictGood;
  QString verdict_line;
  std::optional<N64Verification> verification;
  auto check_image = [&] {
    N64DumpDatabase database;
    std::vector<std::string> extra;
    for (const QByteArray& path : dat_paths) extra.push_back(path.toStdString());
    check_lines = translated(n64_dat_problem_lines(n64_add_user_dats(database, extra)));
    verification = n64_verify(buffer, size_t(size), check_sums->hashes(), database);
    check_lines += translated(n64_verification_lines(*verification));
    level = verdict_level(verification->level());
    verdict_line = translated(n64_verdict_line(*verification));
    // Reads that agree rule out a bad contact, though not a dump nobody lists.
    if (passes > 1 && level == kVerdictUnverified) verdict_line += tr(" Its %1 reads are the same.").arg(passes);
  };
  // The report's header fields are read before the buffer changes its order.
  const N64HeaderFields header = n64_header_fields(buffer, size_t(size));

  const auto order = N64ByteOrder(byte_order);
  if (check_sums && order != N64ByteOrder::kBigEndian) {
    check_image();
    n64_reorder(buffer, size_t(size), order);
  }
  if (output_file && !output.commit(buffer, size_t(size), reason)) {
    emit log(tr("Save file error.") + path_text + " (" + reason + ")");
    return finish(false);
  }
  if (check_sums && verdict_line.isEmpty()) check_image();
  for (const QString& line : check_lines) emit log(line);
  if (passes > 1 && check_sums) emit log(tr("All %1 passes read the same %2 bytes.").arg(passes).arg(size));
  if (check_sums && with_report) write_report(report_file, header, *verification, check_lines, verdict_line);
  if (check_sums) emit verdict(level, verdict_line);
  // A save job's verdict.
  if (!m_backup.isEmpty())
    emit verdict(kVerdictGood, tr("Verdict: the save was written and read back equal; the previous save is kept "
                                  "in %1.").arg(m_backup));
  else if (kind->size == JobSize::kSave)
    emit verdict(kVerdictGood, tr("Verdict: the save was read, all %1 bytes, into %2.").arg(size).arg(path_text));
  finish(true);
}
