// The N64 page with a dump script beside it (fixtures/deep_stacks.nut, copied to mapper/n64.nut) that
// frees a million-link chain, recurses 100000 deep and runs away before it fails: the job fails with the
// script's error and the window stays (freeing the chain overflowed the C stack and took the program down).
#include <QRegularExpression>

#include "job_request_fixture.h"

namespace {
TEST_F(JobRequestTest, DeepStacksInTheScriptEndInAFailedJob) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = file("game.n64");
  click("Dump");
  ASSERT_TRUE(finished());
  const QStringList lines = log_lines(&page);
  for (const char* line : {"chain freed, 100000 deep", "runaway: stack overflow",
                           "AN ERROR HAS OCCURED [stack overflow]", ">Operation failure."})
    EXPECT_TRUE(lines.contains(line)) << line << " missing from\n" << lines.join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(reply));
  // The report of the uncaught runaway names about a million frames; only its start reaches the log.
  EXPECT_LE(lines.filter(QStringLiteral("*FUNCTION [runaway()]")).size(), 2000);
  EXPECT_EQ(lines.filter(QRegularExpression(R"(^The script printed \d+ more lines; they are not shown\.$)")).size(), 1);
}
}  // namespace
