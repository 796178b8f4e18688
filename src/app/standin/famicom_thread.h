// TEMPORARY stand-in for the job thread until the job library lands; removed at that merge.
#pragma once
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>

enum JobKind : int32_t { kJobDumpRom = 0, kJobFlashRom = 1, kJobReadSave = 2, kJobWriteSave = 3 };

class FamicomThread : public QThread {
  Q_OBJECT
 public:
  // start() does nothing on a running thread, so the wait keeps a new job from being dropped; it
  // blocks the caller meanwhile.
  void start_job() { wait(); start(); }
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
  unsigned char* buffer = nullptr;
 signals:
  void log(QString);
  void set_progress(int ile, int max);
  void error(int err);
 public slots:
  void canceled() { cancel_flag = 1; }
 protected:
  // Uses none of the job fields: it reports full progress, then result 0 last, both emitted from
  // the worker thread.
  void run() override { emit set_progress(1, 1); emit error(0); }
};
