#include "progress_bar.h"

#include <unistd.h>

namespace {
constexpr int kWidth = 40;
constexpr double kMiB = 1024.0 * 1024.0;
}  // namespace

ProgressBar::ProgressBar(FILE* out) : out_(out), enabled_(isatty(fileno(out))) {}

void ProgressBar::start() { clock_.start(); }

void ProgressBar::update(int done, int total) {
  if (!enabled_ || total <= 0) return;
  double part = done > total ? 1.0 : double(done) / total;
  int filled = int(part * kWidth);
  double seconds = clock_.isValid() ? double(clock_.elapsed()) / 1000.0 : 0.0;
  double speed = seconds > 0 ? done / kMiB / seconds : 0.0;
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = 0;
  fprintf(out_, "\r[%s] %3d%% %7.2f MiB/s", bar, int(part * 100), speed);
  fflush(out_);
  drawn_ = true;
}

void ProgressBar::clear() {
  if (!drawn_) return;
  fprintf(out_, "\r\033[K");
  fflush(out_);
  drawn_ = false;
}
