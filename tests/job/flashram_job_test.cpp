// FlashRAM save jobs against z64sim's FlashRAM chip, run by the default script: a read and a write
// are exact, and every fault leaves the chip holding the whole old save.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "job_fixture.h"
#include "job_images.h"
#include "text_print.h"

using namespace jobtest;

namespace {
constexpr int kFlashSize = 131072;

// DUMP.ROM bytes the job reads: its slot check; each entry function first waits for the chip and
// reads the silicon ID; then the save read reads the array page by page (each page one 1024-byte
// device read) and again in pieces, the write erases and programs (status reads of one sector
// erase and of one page program: the chip is busy for 4 and 2 reads).
constexpr int kIdentify = 2048, kEraseReads = 5 * 1024, kProgramReads = 3 * 1024, kPageRead = 1024 * 1024;
constexpr int kSaveRead = kIdentify + kFlashSize + kPageRead;
constexpr int kBeforeErase = 1024 + 2 * kSaveRead + kIdentify;  // the old save is read twice
constexpr int kProgramming = 8 * (kEraseReads + 128 * kProgramReads);

class FlashRamJob : public JobTest {
 protected:
  void SetUp() override {
    JobTest::SetUp();
    old_save = make_rom(kFlashSize, 0, 0, 11);
    new_save = make_rom(kFlashSize, 0, 0, 12);
  }
  // The chip holds old_save; extra are the fault options.
  bool mount(std::vector<std::string> extra = {}) {
    if (!write_bytes(file("cart.sav"), old_save) || !write_bytes(file("new.sav"), new_save)) return false;
    extra.insert(extra.begin(), {"--demo", "--flashram", "--save", file("cart.sav").toStdString(), "--trace",
                                 file("trace").toStdString()});
    return JobTest::mount(extra);
  }
  // A save job on a FlashRAM record; its result.
  int run(int32_t type, const QString& path, int32_t ram_type = kSaveFlashRam, int32_t ram_size = kFlashSize) {
    job.ram_type = ram_type;
    JobTest::run(type, path, ram_size);
    return results.value(0, -1);
  }
  bool logged(const QString& line) const { return logs.contains(line); }

  QByteArray old_save, new_save;
};

TEST_F(FlashRamJob, ReadAndWriteAreExactAndTheSiliconIdIsLogged) {
  struct Chip {
    const char* option;
    const char* id_line;
    std::vector<std::string> more;
  } chips[] = {{"29L1100", "FlashRAM silicon ID 11118001 00C2001E (29L1100)", {}},
               {"MN63F81", "FlashRAM silicon ID 11118001 003200F1 (MN63F81)", {}},
               // Command batches the device takes in part are sent on.
               {"29L1100", "FlashRAM silicon ID 11118001 00C2001E (29L1100)", {"--short-writes"}}};
  for (const Chip& c : chips) {
    SCOPED_TRACE(c.option + std::string(c.more.empty() ? "" : " --short-writes"));
    std::vector<std::string> args = {"--flash-chip", c.option};
    args.insert(args.end(), c.more.begin(), c.more.end());
    if (!mount(args)) return;
    EXPECT_EQ(run(kJobReadSave, file("read.sav")), 1);
    EXPECT_EQ(logs, (QStringList{"Start dump save...", c.id_line, "Dump save finish."}));
    EXPECT_TRUE(read_bytes(file("read.sav")) == old_save);

    EXPECT_EQ(run(kJobWriteSave, file("new.sav")), 1);
    EXPECT_EQ(logs.count(c.id_line), 1) << "once a job";
    EXPECT_TRUE(logged("Save verified.")) << logs.join('\n').toStdString();
    EXPECT_TRUE(read_bytes(file("cart.sav")) == new_save);
    EXPECT_EQ(run(kJobReadSave, file("again.sav")), 1);
    EXPECT_TRUE(read_bytes(file("again.sav")) == new_save);
    sim.stop();
  }
}

TEST_F(FlashRamJob, EveryFaultOfAWriteLeavesTheWholeOldSave) {
  struct Case {
    const char* name;
    std::vector<std::string> sim;
    QString line;  // what the log says of the fault
  } cases[] = {
      {"the first erase fails", {"--flash-fault", "erase:1"}, "FlashRAM erase of sector 0 failed (status 0x02)"},
      {"an erase fails after two sectors were written", {"--flash-fault", "erase:3"},
       "FlashRAM erase of sector 2 failed (status 0x02)"},
      {"a program fails", {"--flash-fault", "program:300"}, "FlashRAM program of page 0x12B failed (status 0x02)"},
      {"a program that does not take", {"--flash-fault", "lose-program:700"},
       QString("Save verify error at offset 0x%1: wrote 0x%2, read 0xff.")
           .arg(699 * 128, 0, 16)
           .arg(uint8_t(make_rom(kFlashSize, 0, 0, 12)[699 * 128]), 2, 16, QChar('0'))},
      {"the device fails during an erase", {"--fail-once-after", std::to_string(kBeforeErase + 2048 + 1)},
       "FlashRAM erase of sector 0: device read error"},
      {"the device fails during programming",
       {"--fail-once-after", std::to_string(kBeforeErase + 3 * (kEraseReads + 128 * kProgramReads) + 40 * kProgramReads)},
       "FlashRAM program of page 0x1A6: device read error"},
      // The first erase fails, then a program of the first writing back: the old save goes back again.
      {"a fault while the old save goes back", {"--flash-fault", "erase:1", "--flash-fault", "program:5"},
       "Writing the previous save back again (2 of 3)..."},
      {"the device fails during the read-back, page by page",
       {"--fail-once-after", std::to_string(kBeforeErase + kProgramming + kIdentify + 65536)},
       "Device read: 0 of 128 bytes delivered."},
      {"the device fails while the read-back is read again in pieces",
       {"--fail-once-after", std::to_string(kBeforeErase + kProgramming + kIdentify + kPageRead + 65536)},
       "Device read: 0 of 8192 bytes delivered."},  // the piece that holds the byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!mount(c.sim)) return;
    EXPECT_EQ(run(kJobWriteSave, file("new.sav")), 0);
    SCOPED_TRACE(logs.join('\n').toStdString());
    EXPECT_TRUE(logs.join('\n').contains(c.line)) << c.line.toStdString();
    EXPECT_TRUE(logged("Writing the previous save back..."));
    EXPECT_EQ(logs.last(), "The cartridge keeps its previous save.");
    EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);
    sim.stop();
  }
}

// A chip whose array reads start at twice the offset asked reads a wrong save, the same one every
// time. Its save read is read again page by page and the two differ: the read writes no file, the
// write stops before its first erase. An erased chip reads right whatever the addressing; a write
// on it fails at the read-back's second read and leaves it erased.
TEST_F(FlashRamJob, ReadsThatDependOnTheirSplitAreNeverTrusted) {
  const QString refusal =
      "FlashRAM reads depend on how they are split: byte 0x00080 read in pieces of 8192 bytes is not the "
      "byte read page by page, so this chip's save cannot be read reliably.";
  const QString contacts = " Dirty contacts make reads differ too: clean them, reseat the cartridge and try again.";
  if (!mount({"--flash-addressing", "halved"})) return;
  EXPECT_EQ(run(kJobReadSave, file("read.sav")), 0);
  EXPECT_TRUE(logged(refusal + " Nothing was written to the chip." + contacts)) << logs.join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(file("read.sav")));
  EXPECT_EQ(run(kJobWriteSave, file("new.sav")), 0);
  EXPECT_TRUE(logged(refusal + " Nothing was written to the chip." + contacts)) << logs.join('\n').toStdString();
  EXPECT_FALSE(logged("Start write save..."));
  EXPECT_EQ(job.save_state, ScriptJob::SaveState::kUntouched);
  sim.stop();
  EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);
  const QByteArray trace = read_bytes(file("trace"));
  EXPECT_FALSE(trace.contains("sector erase") || trace.contains("program page")) << "the chip was changed";

  old_save = QByteArray(kFlashSize, char(0xFF));
  if (!mount({"--flash-addressing", "halved"})) return;
  EXPECT_EQ(run(kJobReadSave, file("erased.sav")), 1);
  EXPECT_TRUE(read_bytes(file("erased.sav")) == old_save);
  EXPECT_EQ(run(kJobWriteSave, file("new.sav")), 0);
  EXPECT_TRUE(logged(refusal + contacts)) << logs.join('\n').toStdString();
  EXPECT_EQ(logs.last(), "The cartridge keeps its previous save.");
  sim.stop();
  EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);
}

// Refused before anything is erased: commands that never reach the chip, a script for SRAM alone,
// a save size other than the chip's,
// an EEPROM save.
TEST_F(FlashRamJob, WhatCannotWorkIsRefusedBeforeTheChipChanges) {
  struct Case {
    const char* name;
    std::vector<std::string> sim;
    const char* script;  // replaces the default script when set
    int32_t type, ram_type, ram_size;
    QString line;
  } cases[] = {
      {"writes that do not take", {"--lose-save-writes"}, nullptr, kJobWriteSave, 2, kFlashSize,
       "FlashRAM did not answer with its silicon ID (read "},
      {"a script for SRAM, read", {}, "function save_dump(job, s, b) { cpu_read(job, 0x08000000, s); }", kJobReadSave, 2,
       kFlashSize, "The script has no flashram_dump function: it cannot transfer a FlashRAM save."},
      {"a script for SRAM, write", {}, "function save_dump(j, s, b) {}\nfunction save_write(j, s, b) {}\n"
       "function flashram_dump(job, s, b) { cpu_read(job, 0x08000000, s); }", kJobWriteSave, 2, kFlashSize,
       "The script has no flashram_write function: it cannot transfer a FlashRAM save."},
      {"a save size of 2 K", {}, nullptr, kJobWriteSave, 2, 2048,
       "A FlashRAM save is 131072 bytes, not 2048: choose 128 K as the save size."},
      {"an EEPROM save", {}, nullptr, kJobWriteSave, 1, kFlashSize, "Not enabled (EEP/FRAM Write) in this client"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!mount(c.sim)) return;
    if (c.script) {
      ASSERT_TRUE(write_bytes(file("script.nut"), c.script));
      job.script_path = QFile::encodeName(file("script.nut"));
    }
    EXPECT_EQ(run(c.type, file(c.type == kJobReadSave ? "out.sav" : "new.sav"), c.ram_type, c.ram_size), 0);
    EXPECT_TRUE(logs.join('\n').contains(c.line)) << logs.join('\n').toStdString();
    EXPECT_FALSE(logged("Start write save...") || logged("Start dump save..."));
    EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);
    EXPECT_FALSE(read_bytes(file("trace")).contains("flash command 0x4B")) << "nothing was erased";
    job.script_path = QByteArray(getenv("Z64_SOURCE")) + "/mapper/n64.nut";
    sim.stop();
  }
}
}  // namespace
