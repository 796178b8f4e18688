// The N64 page with a dump script beside it (fixtures/save_write_reads.nut, copied to
// mapper/n64.nut) whose save writer reads instead of writing and which has no ROM dump function
// and no FlashRAM functions.
#include "job_request_fixture.h"

namespace {
TEST_F(JobRequestTest, ASaveWriterThatReadsIsNeverVerified) {
  const QByteArray old_save = bytes(z64test::demo_save());
  if (!mount_demo_with_save(old_save)) GTEST_SKIP() << z64test::SimVolume::unavailable();
  QByteArray incoming(kSaveSize, 0);
  for (int i = 0; i < incoming.size(); ++i) incoming[i] = char(i * 13);
  reply = file("new.sav");
  ASSERT_TRUE(write(reply, incoming));
  click("Write RAM");
  ASSERT_TRUE(finished());
  const QStringList lines = log_lines(&page);
  EXPECT_FALSE(lines.contains("Save verified.")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("Save verify error at offset 0x0: wrote 0x00, read 0x" +
                             QString::number(uchar(old_save[0]), 16).rightJustified(2, '0') + "."));
  EXPECT_TRUE(lines.contains("The cartridge keeps its previous save."));
  EXPECT_TRUE(lines.contains(">Operation failure."));
  EXPECT_TRUE(read(file("cart.sav")) == old_save);
}

TEST_F(JobRequestTest, AScriptWithoutTheEntryFunctionIsNamed) {
  if (!mount()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  reply = file("game.n64");
  ASSERT_TRUE(write(reply, "an earlier dump"));
  click("Dump");
  ASSERT_TRUE(finished());
  EXPECT_EQ(from(log_lines(&page), "The script has no cpu_dump function.").mid(0, 2),
            QStringList({"The script has no cpu_dump function.", ">Operation failure."}));
  EXPECT_EQ(read(reply), QByteArray("an earlier dump"));
}
// A script written for SRAM alone on a FlashRAM cartridge: both save buttons are refused with the
// function named, before anything reaches the chip.
TEST_F(FlashRamJobRequestTest, AScriptWithoutTheFlashRamFunctionsIsRefused) {
  if (!mount_flashram()) GTEST_SKIP() << z64test::SimVolume::unavailable();
  page.push_info();
  for (const char* button_text : {"Read RAM", "Write RAM"}) {
    SCOPED_TRACE(button_text);
    const QString lines = job(button_text, "1.sav");
    EXPECT_TRUE(lines.contains("The script has no flashram_dump function: it cannot transfer a FlashRAM save.\n"
                               ">Operation failure.")) << lines.toStdString();
    EXPECT_FALSE(lines.contains("Start"));
  }
  EXPECT_TRUE(read(file("cart.sav")) == saves[0]);
  EXPECT_TRUE(read(file("1.sav")) == saves[1]);
}
}  // namespace
