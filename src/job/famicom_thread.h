// The job thread of the N64 page: the job record, its three signals, the cancel slot and the job.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>

#include "job_kind.h"
#include "script_job.h"

class DeviceClaim;
class N64ImageCheck;
class OutputFile;
struct N64HeaderFields;
struct N64Verification;

// The job record is the data members here and those of ScriptJob (buffer, data_size, ram_size,
// erase_param, position, hold_cancel, stopped). Who writes what:
// - the front end, before start_job (start_job of job_request.h): file_path, script_path, type,
//   ram_type, data_size (the ROM size), ram_size, check, byte_order, title, claim, dat_paths,
//   passes, report_path, size_line, program;
// - run(): cancel_flag, position, hold_cancel, stopped (reset at the start), buffer (its own,
//   for the job), data_size (the bytes the job moves: the save size for save jobs, the file's
//   for a flash), claim (taken over at the start, released before the result);
// - the natives: position, stopped (a transfer refused for a cancel);
// - the script runner: hold_cancel (while a save is written, checked or put back), and buffer,
//   which it points at its own memory for a save's read-back and puts back;
// - canceled(): cancel_flag (1).

// Raises the cancel request of the job running now and of every job this process starts later
// (a process that is being stopped starts no new work). Async-signal-safe: one store to a
// lock-free atomic, so a front end may call it from a signal handler.
void request_job_cancel_from_signal();

class FamicomThread : public QThread, public ScriptJob {
  Q_OBJECT

 public:
  FamicomThread() = default;
  ~FamicomThread() override;

  // Starts the next job once the previous run() has returned: the result signal of a job comes
  // a moment before its thread ends, and QThread::start would ignore a thread still running.
  void start_job();

  std::atomic<int32_t> cancel_flag{0};
  QByteArray file_path;  // the user's file: bytes, handed to the system unchanged
  QByteArray script_path;  // bytes, as file_path
  int32_t type = 0;
  int32_t ram_type = 0;  // SaveType: which script functions a save transfer runs
  uint8_t check = 0;     // the settings' verify flag; not consulted by the job
  int32_t byte_order = 0;  // the order a ROM dump's file is written in (N64ByteOrder); 0 as delivered
  QString title;           // the identified cartridge's title, for the name of a save's backup
  // The dumper as the front end's identification claimed it; without one the job searches and
  // claims it itself.
  std::shared_ptr<DeviceClaim> claim;
  QList<QByteArray> dat_paths;  // DATs a ROM dump's check reads besides the user's DAT directory
  int32_t passes = 1;           // a ROM dump reads the cartridge this many times and compares
  QByteArray report_path;       // a ROM dump's report goes there; empty: none
  QString size_line;            // "ROM size: N bytes (from the cartridge).", for the report
  QString program;              // the front end's name and version, for the report

  // ScriptJob: the lines and progress of the script layer reach the three signals.
  using ScriptJob::report;
  void report(const char* text, const std::vector<std::string>& args) override;
  void print(const std::string& text) override;
  void progress(int32_t done, int32_t total) override;
  bool cancel_requested() const override;
  bool keep_old_save(const unsigned char* save, size_t length) override;
  // What an interruption by signal_number did to the job that has ended (succeeded or not, on file):
  // the last line a front end says before it ends by the signal.
  QString interruption_line(int signal_number, bool succeeded, const QString& file) const;

 signals:
  void log(QString);
  void set_progress(int ile, int max);
  void error(int err);
  // The job's verdict line (level: JobVerdictLevel), sent once, just before its result; the front
  // end shows it after the result line.
  void verdict(int level, QString text);

 public slots:
  void canceled();

 protected:
  void run() override;

 private:
  // Writes the dump's report into out (report_path, created before the transfer), and a line
  // saying whether it was written.
  void write_report(OutputFile& out, const N64HeaderFields& header, const N64Verification& v,
                    const QStringList& check_lines, const QString& verdict_line);
  QString report_failure_line(const QString& reason) const;
  // The verdict of a save job that failed, reading or writing the user's file.
  QString failed_save_verdict(JobFile file) const;

  QString m_backup;  // where this job kept the cartridge's old save
  int64_t m_script_messages = 0;  // what the script printed in this job, shown or not
  N64ImageCheck* image_check_ = nullptr;  // the running dump's sums, fed by progress(); run() owns it
};
