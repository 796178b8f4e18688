// How far a transfer has come, as one text both front ends show: bytes done of the total, the
// speed and the time left ("4.0 of 16.0 MiB (25%), 1.00 MiB/s, 0:12 left").
#pragma once
#include <QElapsedTimer>
#include <QString>

#include <cstdint>

// The text for done of total bytes after `elapsed_ms` of transfer that moved `moved` bytes:
// speed and time left appear once some bytes moved in a measurable time.
QString job_progress_text(int64_t done, int64_t total, int64_t moved, int64_t elapsed_ms);

// Measures a transfer from start(), or without it from its first report on. A report with
// another total than the one before, or back below the one before (a save write reads the old
// save, writes and reads back, all of one total), starts a new transfer, measured from that report.
class JobProgress {
 public:
  // The job starts now, with nothing moved: its first report already has a speed.
  void start();
  QString text(int64_t done, int64_t total);
  // For front ends that report in lines: whether a transfer at `done` of `total` bytes, whose
  // last line was at `line_at` and last report at `last`, reports now, so that lines come at
  // least every tenth of the transfer (a next step as long as the last would pass the tenth),
  // and at its end.
  static bool line_due(int64_t line_at, int64_t last, int64_t done, int64_t total);

 private:
  QElapsedTimer clock_;
  int64_t total_ = -1;
  bool started_ = false;  // start() was called and no report came since
  int64_t first_done_ = 0;
  int64_t last_done_ = 0;
};
