// The progress text both front ends show: amounts in the total's unit, speed, time left.
#include <gtest/gtest.h>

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
      {5 * kMiB, 16 * kMiB, kMiB / 2, 1000, "5.0 of 16.0 MiB (31%), 512.0 KiB/s, 0:22 left"},
      // A save is counted in KiB; a partial second left is a whole one.
      {16384, 32768, 16384, 1000, "16.0 of 32.0 KiB (50%), 16.0 KiB/s, 0:01 left"},
      // Just under a MiB/s is already counted in MiB/s.
      {1000 * 1024, 16 * kMiB, 1000 * 1024, 1000, "1.0 of 16.0 MiB (6%), 0.98 MiB/s, 0:16 left"},
      {10000, 32768, 10000, 1000, "9.8 of 32.0 KiB (30%), 9.8 KiB/s, 0:03 left"},
      {100, 512, 100, 1000, "100 of 512 B (19%), 0.1 KiB/s, 0:05 left"},
      {16 * kMiB, 16 * kMiB, 16 * kMiB, 2000, "16.0 of 16.0 MiB (100%), 8.00 MiB/s, 0:00 left"},
      // Over an hour left; more than the total reported is the total.
      {kMiB, 64 * kMiB, 10 * 1024, 1000, "1.0 of 64.0 MiB (1%), 10.0 KiB/s, 1:47:32 left"},
      {20 * kMiB, 16 * kMiB, 16 * kMiB, 2000, "16.0 of 16.0 MiB (100%), 8.00 MiB/s, 0:00 left"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(job_progress_text(c.done, c.total, c.moved, c.elapsed_ms), c.text) << c.text;
}

TEST(JobProgressText, TenthsNeverRunPastTheEnds) {
  EXPECT_EQ(JobProgress::tenths(0, 100), 0);
  EXPECT_EQ(JobProgress::tenths(99, 100), 9);
  EXPECT_EQ(JobProgress::tenths(100, 100), 10);
  EXPECT_EQ(JobProgress::tenths(150, 100), 10);
  EXPECT_EQ(JobProgress::tenths(5, 0), 0);
}
}  // namespace
