#include "job_progress.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

namespace {
constexpr int64_t kKiB = 1024;
constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kSecondsPerHour = 3600;

QString tr(const char* text) { return QCoreApplication::translate("JobProgress", text); }

// Both counts in the unit that suits the total, so "of" compares like with like.
QString amounts(int64_t done, int64_t total) {
  if (total < kKiB) return tr("%1 of %2 B").arg(done).arg(total);
  const bool mib = total >= kMiB;
  const double unit = double(mib ? kMiB : kKiB);
  return (mib ? tr("%1 of %2 MiB") : tr("%1 of %2 KiB"))
      .arg(double(done) / unit, 0, 'f', 1)
      .arg(double(total) / unit, 0, 'f', 1);
}

// Three significant digits in the unit that keeps the number under 1000 ("987 KiB/s", "1.89
// MiB/s", "3.13 GiB/s"): more digits would claim a precision a millisecond clock does not give.
QString speed(double bytes_per_second) {
  static const char* const kUnits[] = {"%1 B/s", "%1 KiB/s", "%1 MiB/s", "%1 GiB/s"};
  double value = bytes_per_second;
  size_t unit = 0;
  // 999.5 and up would round to 1000.
  while (value >= 999.5 && unit + 1 < std::size(kUnits)) {
    value /= double(kKiB);
    ++unit;
  }
  const int decimals = value < 9.995 ? 2 : value < 99.95 ? 1 : 0;
  return tr(kUnits[unit]).arg(value, 0, 'f', unit == 0 ? 0 : decimals);
}

QString duration(int64_t seconds) {
  const QString mm_ss = QStringLiteral("%1:%2")
                            .arg(seconds / kSecondsPerMinute % (kSecondsPerHour / kSecondsPerMinute))
                            .arg(seconds % kSecondsPerMinute, 2, 10, QChar('0'));
  if (seconds < kSecondsPerHour) return mm_ss;
  return QStringLiteral("%1:%2").arg(seconds / kSecondsPerHour).arg(mm_ss.rightJustified(5, QChar('0')));
}
}  // namespace

QString job_progress_text(int64_t done, int64_t total, int64_t moved, int64_t elapsed_ms) {
  done = std::clamp<int64_t>(done, 0, total);
  QString text = amounts(done, total) + QStringLiteral(" (%1%)").arg(total > 0 ? done * 100 / total : 0);
  if (moved <= 0 || elapsed_ms <= 0) return text;
  const double rate = double(moved) * 1000.0 / double(elapsed_ms);
  const double left = double(total - done) / rate;
  // "0:00 left" only when nothing is left; a rest shorter than a second is no whole second.
  const QString rest = done < total && left < 1.0 ? tr("less than a second left")
                                                  : tr("%1 left").arg(duration(int64_t(left + 0.5)));
  return text + QStringLiteral(", ") + speed(rate) + QStringLiteral(", ") + rest;
}

void JobProgress::start() {
  clock_.start();
  first_done_ = last_done_ = 0;
  started_ = true;
}

QString JobProgress::text(int64_t done, int64_t total) {
  if (started_) {
    total_ = total;
  } else if (total != total_ || done < last_done_ || !clock_.isValid()) {
    total_ = total;
    first_done_ = done;
    clock_.start();
  }
  started_ = false;
  last_done_ = done;
  return job_progress_text(done, total, done - first_done_, clock_.elapsed());
}

bool JobProgress::line_due(int64_t line_at, int64_t last, int64_t done, int64_t total) {
  if (total <= 0 || done <= line_at) return false;
  return done >= total || (done - line_at) + (done - last) > total / 10;
}
