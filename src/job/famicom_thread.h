// The job thread of the N64 page: the job record, its three signals, the cancel slot and the job.
#pragma once
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>

// Job kinds carried in FamicomThread::type.
enum JobKind : int32_t { kJobDumpRom = 0, kJobFlashRom = 1, kJobReadSave = 2, kJobWriteSave = 3 };

class FamicomThread : public QThread {
  Q_OBJECT

 public:
  FamicomThread() = default;
  ~FamicomThread() override;

  // Starts the next job once the previous run() has returned: the result signal of a job comes
  // a moment before its thread ends, and QThread::start would ignore a thread still running.
  void start_job();

  // The job record, filled by the page before a job starts.
  std::atomic<int32_t> cancel_flag{0};
  QString file_path;
  QString script_path;
  int32_t type = 0;
  int32_t ram_type = 0;
  int32_t data_size = 0;
  int32_t ram_size = 0;
  int32_t erase_param = 0;
  int32_t position = 0;
  uint8_t check = 0;
  int32_t byte_order = 0;  // the order a ROM dump's file is written in (N64ByteOrder); 0 as delivered
  QStringList dat_paths;   // DATs a ROM dump's check reads besides the user's DAT directory
  unsigned char* buffer = nullptr;  // data_size bytes, owned by run() for one job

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
};
