// z64cli's progress: a one-line bar redrawn in place on a terminal, and where the log is not a
// terminal (a pipe, a file) a progress line at least every tenth of the transfer.
#pragma once
#include <cstdint>
#include <cstdio>

#include "job_progress.h"

class ProgressBar {
 public:
  // bar_out gets the bar when it is a terminal; log_out the lines when it is not one.
  ProgressBar(FILE* bar_out, FILE* log_out);
  // The job starts now: its transfer is measured from here.
  void start() { meter_.start(); }
  void update(int64_t done, int64_t total);
  // Wipes the bar so a log line can take its place; the next update draws it again.
  void clear();

 private:
  FILE* bar_out_;
  FILE* log_out_;
  bool draws_;
  bool writes_lines_;
  bool drawn_ = false;
  int64_t total_ = -1;
  int64_t line_at_ = 0;  // where the transfer's last line was
  int64_t last_ = 0;     // where its last report was
  JobProgress meter_;
};
