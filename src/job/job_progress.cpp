#include "job_progress.h"

#include <QCoreApplication>
#include <algorithm>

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

QString speed(double bytes_per_second) {
  // From 1000 KiB/s on in MiB/s, so the number never takes five digits.
  if (bytes_per_second >= 1000.0 * double(kKiB)) return tr("%1 MiB/s").arg(bytes_per_second / double(kMiB), 0, 'f', 2);
  return tr("%1 KiB/s").arg(bytes_per_second / double(kKiB), 0, 'f', 1);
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
  // Rounded up: "0:00 left" only when nothing is left.
  const auto left = int64_t(double(total - done) / rate + 0.999);
  return text + QStringLiteral(", ") + speed(rate) + QStringLiteral(", ") + tr("%1 left").arg(duration(left));
}

void JobProgress::start() {
  clock_.start();
  first_done_ = 0;
  started_ = true;
}

QString JobProgress::text(int64_t done, int64_t total) {
  if (started_) {
    total_ = total;
  } else if (total != total_ || !clock_.isValid()) {
    total_ = total;
    first_done_ = done;
    clock_.start();
  }
  started_ = false;
  return job_progress_text(done, total, done - first_done_, clock_.elapsed());
}

int JobProgress::tenths(int64_t done, int64_t total) {
  return total > 0 ? int(std::clamp<int64_t>(done, 0, total) * 10 / total) : 0;
}
