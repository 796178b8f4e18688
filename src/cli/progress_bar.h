// A one-line progress bar with the transfer speed, redrawn in place on a terminal.
#pragma once
#include <QElapsedTimer>

#include <cstdio>

class ProgressBar {
 public:
  // Draws only when out is a terminal; elsewhere every call does nothing.
  explicit ProgressBar(FILE* out);
  void start();
  void update(int done, int total);
  // Wipes the bar so a log line can take its place; the next update draws it again.
  void clear();

 private:
  FILE* out_;
  bool enabled_;
  bool drawn_ = false;
  QElapsedTimer clock_;
};
