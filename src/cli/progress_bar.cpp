#include "progress_bar.h"

#include <QCoreApplication>
#include <unistd.h>

namespace {
constexpr int kWidth = 30;
}  // namespace

ProgressBar::ProgressBar(FILE* bar_out, FILE* log_out)
    : bar_out_(bar_out), log_out_(log_out), draws_(isatty(fileno(bar_out))), writes_lines_(!isatty(fileno(log_out))) {}

void ProgressBar::update(int64_t done, int64_t total) {
  // The job's closing report (1 of 1) is no transfer.
  if (total <= 1 || (!draws_ && !writes_lines_)) return;
  // Another total, or a transfer that starts again from the beginning (a save write reads, writes
  // and reads back), is a new transfer.
  if (total != total_ || done < last_) {
    total_ = total;
    line_at_ = last_ = 0;
  }
  const QByteArray text = meter_.text(done, total).toUtf8();
  const bool line = JobProgress::line_due(line_at_, last_, done, total);
  last_ = done;
  if (writes_lines_ && line) {
    line_at_ = done;
    clear();
    fprintf(log_out_, "%s%s\n", QCoreApplication::translate("JobProgress", "Progress: ").toUtf8().constData(),
            text.constData());
    fflush(log_out_);
  }
  if (!draws_) return;
  const int filled = int(done * kWidth / total);
  char bar[kWidth + 1];
  for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kWidth] = 0;
  fprintf(bar_out_, "\r[%s] %s\033[K", bar, text.constData());
  fflush(bar_out_);
  drawn_ = true;
}

void ProgressBar::clear() {
  if (!drawn_) return;
  fprintf(bar_out_, "\r\033[K");
  fflush(bar_out_);
  drawn_ = false;
}
