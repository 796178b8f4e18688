// Whole jobs on the job thread against a mounted z64sim: files, log lines, progress and results.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <algorithm>
#include <cstdlib>

#include "famicom_thread.h"
#include "job_fixture.h"
#include "job_images.h"
#include "job_verdict.h"
#include "n64_images.h"
#include "n64_verify.h"
#include "selection.h"
#include "sim_fixture.h"
#include "text_print.h"

using namespace jobtest;

namespace {
constexpr int kSaveSize = 32768;


TEST_F(JobTest, RomDumpIsTheImage) {
  struct Case {
    const char* name;
    int size;
    bool swapped;
  } cases[] = {{"12 MiB", 0xC00000, false}, {"64 MiB", 0x4000000, false}, {"12 MiB byte-swapped", 0xC00000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray rom = make_rom(c.size, kUnknownCrc1, kUnknownCrc2, c.size);
    ASSERT_TRUE(write_bytes(file("image"), c.swapped ? byte_swapped(rom) : rom));
    if (!mount({"--rom", file("image").toStdString()})) return;
    run(kJobDumpRom, file("out.n64"), c.size);
    expect_end(1);
    // The image's checks follow the script's lines, over the image as the dumper delivers it.
    const auto* image = reinterpret_cast<const uint8_t*>(rom.constData());
    EXPECT_EQ(logs, QStringList({"Start dump rom...", "Dump rom finish."}) + n64test::check_lines(image, size_t(rom.size())));
    // Its verdict comes once, before the result: no database lists the image, its boot code is no chip's.
    EXPECT_EQ(verdicts, (QVector<QPair<int, QString>>{{kVerdictUnverified, n64test::verdict_line(image, size_t(rom.size()))}}));
    EXPECT_TRUE(read_bytes(file("out.n64")) == rom);
    sim.stop();
  }
}

// The largest step between two progress reports of a transfer of `total` bytes, from 0 on.
int largest_step(const QVector<QPair<int, int>>& progress, int total) {
  int at = 0, largest = 0;
  for (const auto& [done, max] : progress) {
    if (max != total) continue;
    largest = std::max(largest, done - at);
    at = done;
  }
  return at == total ? largest : total;  // a transfer that never reported its end has one step
}

// Progress moves at least every tenth for every size the settings box offers (the saves from
// 16 K on: smaller ones are less than the device's least read ten times).
TEST_F(JobTest, ProgressMovesAtLeastEveryTenthAtEverySize) {
  ASSERT_TRUE(write_bytes(file("image"), make_rom(0x4000000, kUnknownCrc1, kUnknownCrc2, 7)));
  if (!mount({"--rom", file("image").toStdString()})) return;
  for (const sel_entry& row : sel_rom_size) {
    SCOPED_TRACE(row.name);
    run(kJobDumpRom, file("out.n64"), row.value);
    expect_end(1);
    EXPECT_LE(largest_step(progress, row.value), row.value / 10);
  }
  for (const sel_entry& row : sel_ram_size) {
    if (row.value < 0x4000) continue;
    SCOPED_TRACE(row.name);
    run(kJobReadSave, file("out.sav"), row.value);
    expect_end(1);
    EXPECT_LE(largest_step(progress, row.value), row.value / 10);
  }
  // A save write too (its reads of the old save and the read-back report alike).
  ASSERT_TRUE(write_bytes(file("in.sav"), QByteArray(kSaveSize, '\x5A')));
  run(kJobWriteSave, file("in.sav"), kSaveSize);
  expect_end(1);
  EXPECT_LE(largest_step(progress, kSaveSize), kSaveSize / 10);
  sim.stop();
}

TEST_F(JobTest, SaveReadAndWriteRoundTripThroughTheCartridge) {
  QString backing = file("cart.sav");
  if (!mount({"--demo", "--save", backing.toStdString()})) return;

  run(kJobReadSave, file("first.sav"), kSaveSize);
  expect_end(1);
  EXPECT_EQ(logs, (QStringList{"Start dump save...", "Dump save finish."}));
  EXPECT_EQ(verdicts, (QVector<QPair<int, QString>>{
                          {kVerdictGood, "Verdict: the save was read, all 32768 bytes, into " + file("first.sav") + "."}}));
  const QByteArray old_save = read_bytes(backing);
  EXPECT_TRUE(read_bytes(file("first.sav")) == old_save);

  QByteArray incoming = make_rom(kSaveSize, 0, 0, 77);
  ASSERT_TRUE(write_bytes(file("in.sav"), incoming));
  job.title = "Some Game: Part 2";
  run(kJobWriteSave, file("in.sav"), kSaveSize);
  expect_end(1);
  // The old save is kept as a file, on the disk before anything is written, and named twice.
  const QStringList kept = QDir(dir.filePath("data/z64aradad/backups")).entryList(QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_TRUE(QRegularExpression("^Some_Game_Part_2-\\d{8}-\\d{6}\\.sav$").match(kept[0]).hasMatch()) << kept[0].toStdString();
  const QString backup = dir.filePath("data/z64aradad/backups/" + kept[0]);
  EXPECT_TRUE(read_bytes(backup) == old_save);
  EXPECT_EQ(logs, (QStringList{"Read file :" + file("in.sav"), "Read 32768 Bytes",
                               "Reading the save on the cartridge...", "The save on the cartridge is kept in " + backup + ".",
                               "Start write save...", "Write save finish.", "Verifying save...", "Save verified."}));
  EXPECT_EQ(verdicts, (QVector<QPair<int, QString>>{
                          {kVerdictGood, "Verdict: the save was written and read back equal; the previous save is "
                                         "kept in " + backup + "."}}));
  EXPECT_TRUE(read_bytes(backing) == incoming);

  run(kJobReadSave, file("second.sav"), kSaveSize);
  expect_end(1);
  EXPECT_TRUE(read_bytes(file("second.sav")) == incoming);
}

// The job reads a save twice through the script's reader, whatever the script, and the reads must agree
// (z64sim spoils the Nth read from the save's first byte, in its middle byte: save offset 0x400 for the
// default script's pieces, 0x4000 for a script reading the save at once). A read writes no file; a write
// whose old-save read differs sends no write command and keeps no backup. The read-back and the rollback
// check are each compared with what they must find, so a spoiled one is not trusted and the old save goes
// back.
TEST_F(JobTest, ASaveThatDoesNotReadTheSameTwiceIsNeverTrusted) {
  const QByteArray old_save = make_rom(kSaveSize, 0, 0, 5), incoming = make_rom(kSaveSize, 0, 0, 6);
  const auto nothing_written = [](const char* offset) {
    return QString("The save does not read the same twice: byte 0x%1 read again is not the byte read first. Nothing "
                   "was written. Clean the cartridge's contacts, reseat it and try again.").arg(offset);
  };
  // A spoiled read at 0x400 of a save whose byte there is `want`.
  const auto verify_error = [](const QByteArray& want) {
    const int b = uint8_t(want[0x400]);
    return QString("Save verify error at offset 0x400: wrote 0x%1, read 0x%2.")
        .arg(b, 2, 16, QChar('0')).arg(b ^ 1, 2, 16, QChar('0'));
  };
  const char* once = "function save_dump(job, size, b) { cpu_read(job, 0x08000000, size); }";
  struct Case {
    const char* name;
    std::vector<std::string> sim;
    int32_t type;
    const char* script;  // replaces the default script when set
    int result;
    QStringList lines;  // in the log, in this order
    bool written;       // whether a write command reached the cartridge
  } cases[] = {
      {"a read, the second read differs", {"--flaky-save", "2"}, kJobReadSave, nullptr, 0, {nothing_written("00400")}, false},
      {"a read, the first read differs", {"--flaky-save", "1"}, kJobReadSave, nullptr, 0, {nothing_written("00400")}, false},
      {"a script that reads the save at once", {"--flaky-save", "2"}, kJobReadSave, once, 0, {nothing_written("04000")},
       false},
      {"a write, the old save's second read differs", {"--flaky-save", "2"}, kJobWriteSave, nullptr, 0,
       {"Reading the save on the cartridge...", nothing_written("00400")}, false},
      {"a write whose script reads the save at once, its old save's second read differs", {"--flaky-save", "2"},
       kJobWriteSave, "function save_dump(job, size, b) { cpu_read(job, 0x08000000, size); }\n"
       "function save_write(job, size, b) { for (local at = 0; at < size; at += 2048) cpu_write(job, 0x08000000 + at, 2048); }",
       0, {"Reading the save on the cartridge...", nothing_written("04000")}, false},
      {"a write, the read-back differs", {"--flaky-save", "3"}, kJobWriteSave, nullptr, 0,
       {"Verifying save...", verify_error(incoming), "Writing the previous save back...",
        "The cartridge keeps its previous save."}, true},
      {"a write that does not take, the rollback check differs", {"--flaky-save", "4", "--lose-save-writes"},
       kJobWriteSave, nullptr, 0,
       {"Writing the previous save back...", verify_error(old_save), "Writing the previous save back again (2 of 3)...",
        "The cartridge keeps its previous save."}, true},
  };
  ASSERT_TRUE(write_bytes(file("in.sav"), incoming));
  const QString backups = dir.filePath("data/z64aradad/backups");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(backups).removeRecursively();
    QFile::remove(file("trace"));
    ASSERT_TRUE(write_bytes(file("cart.sav"), old_save));
    std::vector<std::string> args = {"--demo", "--save", file("cart.sav").toStdString(), "--trace", file("trace").toStdString()};
    args.insert(args.end(), c.sim.begin(), c.sim.end());
    if (!mount(args)) return;
    job.script_path = c.script ? QFile::encodeName(script(c.script)) : QByteArray(getenv("Z64_SOURCE")) + "/mapper/n64.nut";
    const bool read = c.type == kJobReadSave;
    run(c.type, file(read ? "out.sav" : "in.sav"), kSaveSize);
    sim.stop();
    expect_end(c.result);
    SCOPED_TRACE(logs.join('\n').toStdString());
    int at = 0;
    for (const QString& line : c.lines) {
      const int found = int(logs.indexOf(line, at));
      EXPECT_GE(found, at) << line.toStdString();
      at = std::max(at, found + 1);
    }
    EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save) << "the cartridge keeps its save";
    EXPECT_EQ(read_bytes(file("trace")).contains("op=0x04"), c.written);
    if (read) {
      EXPECT_EQ(QFile::exists(file("out.sav")), c.result == 1);
      if (c.result == 1) {
        EXPECT_TRUE(read_bytes(file("out.sav")) == old_save);
      }
      QFile::remove(file("out.sav"));
      continue;
    }
    EXPECT_FALSE(logs.contains("Save verified."));
    const QStringList kept = QDir(backups).entryList(QDir::Files);
    EXPECT_EQ(kept.size(), c.written ? 1 : 0) << "a backup only of a write that began";
    if (c.written && kept.size() == 1) {
      EXPECT_TRUE(read_bytes(backups + "/" + kept[0]) == old_save);
    }
    EXPECT_EQ(verdicts.value(0).second.startsWith("Verdict: nothing was written"), !c.written);
  }
}

// A save file of any other size than the save's is refused before the dumper is touched.
TEST_F(JobTest, WriteSaveTakesOnlyAFileOfTheSaveSize) {
  if (!mount({"--demo", "--save", file("cart.sav").toStdString()})) return;
  const QByteArray before = read_bytes(file("cart.sav"));
  struct Case {
    const char* name;
    int bytes;  // -1: no file, -2: a directory
    QString line;
  } cases[] = {
      {"shorter", 16, "The file holds 16 bytes and the cartridge's save 32768: a save file must be exactly the "
                      "save's size. Nothing was written."},
      {"one byte longer", kSaveSize + 1, "The file holds 32769 bytes and the cartridge's save 32768: a save file "
                                         "must be exactly the save's size. Nothing was written."},
      {"a ROM image", 0x1000000, "The file holds 16777216 bytes and the cartridge's save 32768: a save file must be "
                                 "exactly the save's size. Nothing was written."},
      {"absent", -1, "Open File error. (No such file or directory)"},
      {"a directory", -2, "Open File error. (Is a directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = file("in.sav");
    QFile::remove(path);
    QDir(dir.path()).rmdir("in.sav");
    if (c.bytes >= 0) {
      ASSERT_TRUE(write_bytes(path, QByteArray(c.bytes, char(0x5A))));
    }
    if (c.bytes == -2) {
      ASSERT_TRUE(QDir(dir.path()).mkdir("in.sav"));
    }
    run(kJobWriteSave, path, kSaveSize);
    expect_end(0);
    EXPECT_EQ(logs, (QStringList{"Read file :" + path, c.line}));
    EXPECT_TRUE(read_bytes(file("cart.sav")) == before);
    EXPECT_EQ(verdicts, (QVector<QPair<int, QString>>{
                            {kVerdictBad, "Verdict: nothing was written; the cartridge keeps its save."}}));
  }
  EXPECT_FALSE(QDir(dir.filePath("data/z64aradad/backups")).exists()) << "no backup of a write that never began";
}

TEST_F(JobTest, FailedScriptsWriteNoFileAndLeaveAnExistingOneAlone) {
  if (!mount({"--demo"})) return;
  struct Case {
    const char* name;
    const char* source;
    QStringList first_lines;  // the log starts with these
    QString last_line;
    int min_lines;  // the compile error comes before its line
  } cases[] = {
      {"syntax error", "function cpu_dump(job, a, b) { cpu_read(job, 0x10000000, ; }", {}, "dump core script error\n", 2},
      {"no entry function", "function save_dump(job, a, b) {}", {}, "The script has no cpu_dump function.", 1},
      {"misspelt entry function", "function cpu_dumb(job, a, b) {}", {}, "The script has no cpu_dump function.", 1},
      {"an empty script", "", {}, "The script has no cpu_dump function.", 1},
      {"error after a partial read",
       "function cpu_dump(job, a, b) { cpu_read(job, 0x10000000, 0x100000); throw \"stop here\"; }",
       {"Start dump rom..."},
       "Dump rom finish.", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    job.script_path = QFile::encodeName(script(c.source));
    QFile::remove(file("new.n64"));
    run(kJobDumpRom, file("new.n64"), 0x1000000);
    expect_end(0);
    EXPECT_FALSE(QFile::exists(file("new.n64")));
    ASSERT_GE(logs.size(), c.min_lines);
    EXPECT_EQ(logs.mid(0, c.first_lines.size()), c.first_lines);
    EXPECT_EQ(logs.last(), c.last_line);
    if (c.min_lines == 1) {
      EXPECT_EQ(logs.size(), 1);
    }

    ASSERT_TRUE(write_bytes(file("kept.n64"), "keep me"));
    run(kJobDumpRom, file("kept.n64"), 0x1000000);
    EXPECT_EQ(read_bytes(file("kept.n64")), QByteArray("keep me"));
  }
  run(9, file("new.n64"), 0x1000000);
  expect_end(0);
  EXPECT_EQ(logs, QStringList{"Unknow operate!"});
}

// Bytes the script never read must not pass for cartridge data.
TEST_F(JobTest, AScriptThatLeavesBytesUnreadFailsWithoutAFile) {
  if (!mount({"--demo"})) return;
  job.script_path = QFile::encodeName(script("function cpu_dump(job, a, b) { cpu_read(job, 0x10000000, 4096); }"));
  run(kJobDumpRom, file("part.n64"), 0x100000);
  expect_end(0);
  EXPECT_EQ(logs.last(), "The script read 4096 of 1048576 bytes.");
  EXPECT_FALSE(QFile::exists(file("part.n64")));
}

TEST_F(JobTest, NoDeviceMeansOneLineAndNoFile) {
  QTemporaryDir empty_root;
  qputenv("Z64_MOUNT_ROOT", empty_root.path().toLocal8Bit());
  run(kJobDumpRom, file("none.n64"), 0x1000000);
  qunsetenv("Z64_MOUNT_ROOT");
  ASSERT_EQ(logs.size(), 3);
  EXPECT_EQ(logs[0], "Can not found device.");
  EXPECT_EQ(logs[1], "Looked for the dumper's volume under " + empty_root.path() + "/ (from Z64_MOUNT_ROOT).");
  EXPECT_TRUE(logs[2].startsWith("Plug the dumper in, or set Z64_MOUNT_ROOT"));
  EXPECT_EQ(progress, (QVector<QPair<int, int>>{{1, 1}}));
  EXPECT_EQ(results, QVector<int>{0});
  EXPECT_FALSE(QFile::exists(file("none.n64")));
  // A failed dump, too, ends with a verdict: a bad one that says to dump again.
  ASSERT_EQ(verdicts.size(), 1);
  EXPECT_EQ(verdicts[0].first, kVerdictBad);
  EXPECT_TRUE(verdicts[0].second.contains("dump again")) << verdicts[0].second.toStdString();
}

TEST_F(JobTest, CablePulledMidDumpFailsWithoutAFile) {
  // 4194304 bytes are 4 MiB of the 16 MiB asked for, so the break falls in the middle of the
  // transfer.
  if (!mount({"--demo", "--fail-after", "4194304"})) return;
  run(kJobDumpRom, file("cut.n64"), 0x1000000);
  expect_end(0);
  EXPECT_FALSE(QFile::exists(file("cut.n64")));
  EXPECT_TRUE(logs.join("\n").contains("device read error"));
}

TEST_F(JobTest, UnwritableOutputIsASaveFileError) {
  if (!mount({"--demo"})) return;
  QString path = file("no/such/dir/out.n64");
  run(kJobDumpRom, path, 0x1000000);
  expect_end(0);
  // Found before anything is transferred, with the reason.
  EXPECT_EQ(logs, QStringList{"Save file error." + path + " (No such file or directory)"});
  // The one entry is the closing (1, 1), so no piece was read.
  EXPECT_EQ(progress.size(), 1);
}

// Cancel stops a dump at its next piece: no file, and an earlier one under the name untouched. A
// cancel from before the job never reaches it.
TEST_F(JobTest, CancelStopsAtTheNextPieceAndAnOldCancelIsForgotten) {
  if (!mount({"--demo"})) return;
  ASSERT_TRUE(write_bytes(file("out.n64"), "keep me"));
  QMetaObject::Connection on_first_piece =
      QObject::connect(&job, &FamicomThread::set_progress, &job, &FamicomThread::canceled, Qt::DirectConnection);
  run(kJobDumpRom, file("out.n64"), 0x1000000);
  expect_end(0);
  EXPECT_EQ(progress.size(), 2) << "one piece, then the end";
  EXPECT_EQ(logs.mid(logs.size() - 2),
            (QStringList{"Dump rom finish.", "The job was cancelled; no file was written."}));
  EXPECT_FALSE(logs.join('\n').contains("ERROR")) << "no error report of the script for a cancel";
  EXPECT_EQ(verdicts, (QVector<QPair<int, QString>>{
                          {kVerdictBad, "Verdict: cancelled: no dump was made and no file was written."}}));
  EXPECT_EQ(read_bytes(file("out.n64")), QByteArray("keep me"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"out.n64"});

  QObject::disconnect(on_first_piece);
  job.canceled();  // before the job: reset by run()
  run(kJobDumpRom, file("out.n64"), 0x1000000);
  expect_end(1);
  EXPECT_EQ(read_bytes(file("out.n64")).size(), 0x1000000);
}

TEST_F(JobTest, TwoJobsInARowEvenWhenTheSecondStartsOnTheFirstResult) {
  if (!mount({"--demo"})) return;
  QSemaphore result_seen;
  QObject::connect(&job, &FamicomThread::error, [&](int) { result_seen.release(); });
  job.type = kJobDumpRom;
  job.data_size = 0x400000;
  job.file_path = QFile::encodeName(file("a.n64"));
  job.start_job();
  // The result comes a moment before the first run() returns; the next start must not be lost.
  ASSERT_TRUE(result_seen.tryAcquire(1, 20000));
  job.file_path = QFile::encodeName(file("b.n64"));
  job.start_job();
  ASSERT_TRUE(result_seen.tryAcquire(1, 20000)) << "the second job never ran";
  job.wait();
  EXPECT_EQ(results, (QVector<int>{1, 1}));
  // Each job starts at position 0: both progress series begin with the first piece.
  EXPECT_EQ(progress.count(qMakePair(0x400000, 0x400000)), 2);
  QByteArray rom(reinterpret_cast<const char*>(z64test::demo_rom().data()), 0x400000);
  EXPECT_TRUE(read_bytes(file("a.n64")) == rom);
  EXPECT_TRUE(read_bytes(file("b.n64")) == rom);
}
}  // namespace
