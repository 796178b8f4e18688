// The progress text both front ends show: amounts in the total's unit, speed, time left.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "job_progress.h"
#include "text_print.h"

namespace {
constexpr int64_t kMiB = 1 << 20;

TEST(JobProgressText, AmountsSpeedAndTimeLeft) {
  struct Case {
    int64_t done, total, moved, elapsed_ms;
    const char* text;
  } cases[] = {
      // Nothing measured yet: no speed, no time left.
      {0, 16 * kMiB, 0, 0, "0.0 of 16.0 MiB (0%)"},
      {4 * kMiB, 16 * kMiB, 4 * kMiB, 0, "4.0 of 16.0 MiB (25%)"},
      {4 * kMiB, 16 * kMiB, 4 * kMiB, 4000, "4.0 of 16.0 MiB (25%), 1.00 MiB/s, 0:12 left"},
      // The speed is of the bytes moved since the transfer's first report.
      {5 * kMiB, 16 * kMiB, kMiB / 2, 1000, "5.0 of 16.0 MiB (31%), 512 KiB/s, 0:22 left"},
      // A save is counted in KiB; seconds left are rounded.
      {16384, 32768, 16384, 1000, "16.0 of 32.0 KiB (50%), 16.0 KiB/s, 0:01 left"},
      {10000, 32768, 10000, 1000, "9.8 of 32.0 KiB (30%), 9.77 KiB/s, 0:02 left"},
      // Three significant digits, the number always under 1000.
      {1000 * 1024, 16 * kMiB, 1000 * 1024, 1000, "1.0 of 16.0 MiB (6%), 0.98 MiB/s, 0:15 left"},
      {100, 512, 100, 1000, "100 of 512 B (19%), 100 B/s, 0:04 left"},
      {kMiB, 64 * kMiB, 999 * kMiB, 1000, "1.0 of 64.0 MiB (1%), 999 MiB/s, less than a second left"},
      // A simulator's speed: milliseconds left are less than a second, not "0:01".
      {8 * kMiB, 16 * kMiB, 8 * kMiB, 3, "8.0 of 16.0 MiB (50%), 2.60 GiB/s, less than a second left"},
      {16 * kMiB - 1, 16 * kMiB, 16 * kMiB, 5, "16.0 of 16.0 MiB (99%), 3.13 GiB/s, less than a second left"},
      {16 * kMiB, 16 * kMiB, 16 * kMiB, 2000, "16.0 of 16.0 MiB (100%), 8.00 MiB/s, 0:00 left"},
      // Over an hour left; more than the total reported is the total.
      {kMiB, 64 * kMiB, 10 * 1024, 1000, "1.0 of 64.0 MiB (1%), 10.0 KiB/s, 1:47:31 left"},
      {20 * kMiB, 16 * kMiB, 16 * kMiB, 2000, "16.0 of 16.0 MiB (100%), 8.00 MiB/s, 0:00 left"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(job_progress_text(c.done, c.total, c.moved, c.elapsed_ms), c.text) << c.text;
}

// Each transfer of a job is measured on its own: a save write's second transfer of the same
// total starts again from its first report (no speed yet), not from the job's start.
TEST(JobProgressText, ATransferFromTheBeginningAgainIsMeasuredAnew) {
  JobProgress meter;
  meter.start();
  EXPECT_TRUE(meter.text(16384, 32768).startsWith("16.0 of 32.0 KiB (50%)"));
  meter.text(32768, 32768);
  EXPECT_EQ(meter.text(2048, 32768), "2.0 of 32.0 KiB (6%)");
  EXPECT_EQ(meter.text(1024, 65536), "1.0 of 64.0 KiB (1%)");  // another total, too
}

// Lines come at least every tenth when the steps allow it (steps longer than a tenth: every
// step), once the end is reached, and never twice for one place.
TEST(JobProgressText, LinesComeAtLeastEveryTenthAndAtTheEnd) {
  const struct {
    int64_t total, step;
    size_t lines;
  } cases[] = {{4 * kMiB, 256 * 1024, 16}, {64 * kMiB, kMiB, 11}, {20 * kMiB, kMiB, 10},
               {1000, 300, 4}, {1000, 99, 11}, {100, 100, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    SCOPED_TRACE(c.step);
    std::vector<int64_t> lines;
    int64_t last = 0;
    for (int64_t done = c.step;; done += c.step) {
      done = std::min(done, c.total);
      if (JobProgress::line_due(lines.empty() ? 0 : lines.back(), last, done, c.total)) lines.push_back(done);
      last = done;
      if (done == c.total) break;
    }
    EXPECT_FALSE(JobProgress::line_due(c.total, c.total, c.total, c.total));
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines.back(), c.total);
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_LE(lines[i] - (i ? lines[i - 1] : 0), std::max(c.total / 10, c.step)) << i;
  }
}
}  // namespace
