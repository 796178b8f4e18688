// One promise, tried against every fault we can make: a job ends in success with exactly the right
// bytes, or it fails and changes nothing: no new file, an older file under the name untouched, the
// cartridge's save all old or all new.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "cli_fixture.h"
#include "job_images.h"

using namespace clitest;
using namespace jobtest;

namespace {
constexpr int kSaveSize = 32768;
const QByteArray kOldFile = "an earlier good file";

QByteArray bytes(const std::vector<uint8_t>& v) { return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size())); }

class FaultMatrix : public CliTest {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    rom = bytes(z64test::demo_rom());
    old_save = make_rom(kSaveSize, 0, 0, 3);
    new_save = make_rom(kSaveSize, 0, 0, 4);
  }

  // Mounts the demo cartridge with a save of old_save behind it, and the fault's options.
  bool mount_with(std::vector<std::string> args) {
    if (!write_bytes(file("cart.sav"), old_save) || !write_bytes(file("new.sav"), new_save)) return false;
    args.insert(args.begin(), {"--demo", "--save", file("cart.sav").toStdString()});
    return mount(args);
  }

  // The files in the working directory besides the fixtures: a failed job leaves no temporary.
  QStringList stray_files() const {
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const char* fixture : {"cart.sav", "new.sav", "out", "script.nut", "unknown.z64", "short.sav", "long.sav",
                                "rom.z64", "data", "flash.z64", "trace"})
      names.removeAll(fixture);
    return names;
  }

  // The one invariant. expected: the output file's bytes on success (empty for a save write).
  void expect_promise(const CliRun& r, bool succeeds, const QByteArray& expected, const QString& line) {
    SCOPED_TRACE(r.lines.join('\n').toStdString());
    EXPECT_EQ(r.code == 0, succeeds) << "exit " << r.code;
    if (!line.isEmpty()) {
      EXPECT_TRUE(r.lines.join('\n').contains(line)) << "missing: " << line.toStdString();
    }
    QByteArray out = read_bytes(file("out"));
    if (succeeds && !expected.isEmpty()) {
      EXPECT_TRUE(out == expected) << "output of " << out.size() << " bytes differs";
    } else {
      EXPECT_EQ(out, kOldFile) << "the earlier file changed";
    }
    QByteArray save = read_bytes(file("cart.sav"));
    EXPECT_TRUE(save == old_save || save == new_save) << "the save is part old, part new";
    EXPECT_EQ(stray_files(), QStringList());
  }

  QString backup_dir() const { return file("data") + "/z64aradad/backups"; }
  QStringList backups() const { return QDir(backup_dir()).entryList(QDir::Files); }

  QByteArray rom, old_save, new_save;
};

TEST_F(FaultMatrix, DeviceFaultsAndScripts) {
  // The info request before a job reads 1024 + 8192 bytes and the job's slot check 1024 more.
  constexpr int kBeforeJob = 10240;
  const QString kSaveReadsDiffer = "The save does not read the same twice: byte 0x00400 read again is not the byte "
                                   "read first. Nothing was written. Clean the cartridge's contacts, reseat it and "
                                   "try again.";
  struct Case {
    const char* name;
    std::vector<std::string> sim;
    QStringList args;        // "out" is the output (or input) file
    const char* script;      // replaces the default script when set
    bool succeeds;
    QString line;
  } cases[] = {
      {"dump", {}, {"dump", "out"}, nullptr, true, ">Success!"},
      {"device fails early in the dump", {"--fail-after", "3000000"}, {"dump", "out"}, nullptr, false,
       "device read error"},
      {"device fails inside the last piece", {"--fail-after", std::to_string(kBeforeJob + 0x1000000 - 1000)},
       {"dump", "out"}, nullptr, false, "Device read: "},
      {"save read", {}, {"read-save", "out"}, nullptr, true, ">Success!"},
      {"device fails inside the save read", {"--fail-after", std::to_string(kBeforeJob + 16384)},
       {"read-save", "out"}, nullptr, false, "device read error"},
      {"save write that does not take", {"--lose-save-writes"}, {"write-save", "new.sav"}, nullptr, false,
       "The cartridge keeps its previous save."},
      {"command writes taken in part are continued", {"--short-writes"}, {"write-save", "new.sav"}, nullptr, true,
       "Save verified."},
      // The old save is read twice before the write.
      {"device fails reading the save back", {"--fail-after", std::to_string(kBeforeJob + 2 * kSaveSize + 100)},
       {"write-save", "new.sav"}, nullptr, false, "device read error"},
      // A bad contact in one of the save's two reads (the second of the old save's), or in the read-back.
      {"a save read that does not read the same twice", {"--flaky-save", "2"}, {"read-save", "out"}, nullptr, false,
       kSaveReadsDiffer},
      {"an old save that does not read the same twice", {"--flaky-save", "2"}, {"write-save", "new.sav"}, nullptr,
       false, kSaveReadsDiffer},
      {"a read-back spoilt by a bad contact", {"--flaky-save", "3"}, {"write-save", "new.sav"}, nullptr, false,
       "The cartridge keeps its previous save."},
      // The job reads twice whatever the script's reader does (it reads the save at once: the middle byte).
      {"a script whose save reader reads at once", {"--flaky-save", "2"}, {"read-save", "out"},
       "function save_dump(job, size, b) { cpu_read(job, 0x08000000, size); }", false,
       "The save does not read the same twice: byte 0x04000 read again is not the byte read first. Nothing was "
       "written."},
      {"pieces that are not whole blocks", {}, {"dump", "out"},
       "function cpu_dump(job, size, b) { for (local at = 0; at < size; at += 1000000) "
       "cpu_read(job, 0x10000000 + at, size - at < 1000000 ? size - at : 1000000); }",
       true, ">Success!"},
      {"a script filling half the buffer", {}, {"dump", "out"},
       "function cpu_dump(job, size, b) { cpu_read(job, 0x10000000, size / 2); }", false,
       "The script read 8388608 of 16777216 bytes."},
      {"a save writer without a save reader", {}, {"write-save", "new.sav"},
       "function save_write(job, size, b) { cpu_write(job, 0x08000000, size); }", false,
       "The script has no save_dump function to read the written save back."},
      // The read-back is compared with the file's bytes, not with the buffer the script read into.
      {"a save writer that reads instead", {}, {"write-save", "new.sav"},
       "function save_dump(job, size, b) { cpu_read(job, 0x08000000, size); }\n"
       "function save_write(job, size, b) { cpu_read(job, 0x08000000, size); }",
       false, "The cartridge keeps its previous save."},
      {"a save file one byte short", {}, {"write-save", "short.sav"}, nullptr, false,
       "The file holds 32767 bytes and the cartridge's save 32768: a save file must be exactly the save's size. "
       "Nothing was written."},
      {"a save file one byte long", {}, {"write-save", "long.sav"}, nullptr, false,
       "The file holds 32769 bytes and the cartridge's save 32768: a save file must be exactly the save's size. "
       "Nothing was written."},
      {"the ROM image given as a save", {}, {"write-save", "rom.z64"}, nullptr, false,
       "The file holds 16777216 bytes and the cartridge's save 32768: a save file must be exactly the save's size. "
       "Nothing was written."},
      {"a folder given as a save", {}, {"write-save", "folder.sav"}, nullptr, false, "Open File error. (Is a directory)"},
      {"a misspelt entry function", {}, {"read-save", "out"}, "function save_dumb(job, size, b) {}", false,
       "The script has no save_dump function."},
      {"an empty script", {}, {"dump", "out"}, "", false, "The script has no cpu_dump function."},
      {"a save reader without a save writer", {}, {"write-save", "new.sav"},
       "function save_dump(job, size, b) { cpu_read(job, 0x08000000, size); }", false,
       "The script has no save_write function."},
  };
  ASSERT_TRUE(write_bytes(file("short.sav"), new_save.left(kSaveSize - 1)));
  ASSERT_TRUE(write_bytes(file("long.sav"), new_save + 'x'));
  ASSERT_TRUE(write_bytes(file("rom.z64"), rom));
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.sav"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_bytes(file("out"), kOldFile));
    if (!mount_with(c.sim)) return;
    QStringList args = c.args;
    if (c.script) {
      ASSERT_TRUE(write_bytes(file("script.nut"), c.script));
      args << "--script" << file("script.nut");
    }
    CliRun r = cli(args);
    bool write = c.args.first() == "write-save";
    expect_promise(r, c.succeeds, write ? QByteArray() : c.args.first() == "dump" ? rom : old_save, c.line);
    if (write && c.succeeds) {
      EXPECT_TRUE(read_bytes(file("cart.sav")) == new_save);
    }
    if (r.lines.join(QChar(10)).contains("Nothing was written.")) {
      EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);
      EXPECT_FALSE(r.lines.contains("Start write save..."));
    }
    // A write that began kept the old save first; one refused before it began kept nothing. The verdict of
    // one that began and failed says whether the old save went back.
    const QStringList kept = backups();
    if (write && !c.succeeds && r.lines.contains("Start write save...")) {
      const bool undone = r.lines.contains("The cartridge keeps its previous save.");
      EXPECT_TRUE(r.lines.join(QChar(10)).contains(undone ? "Verdict: the new save was not kept: the cartridge's "
                                            "previous save was written back and reads back equal. It is also kept in "
                                          : "Verdict: the save write did not complete and the previous save could not "
                                            "be written back: the cartridge's save may be part old, part new."))
          << r.lines.join(QChar(10)).toStdString();
    }
    if (r.lines.contains("Start write save...")) {
      ASSERT_EQ(kept.size(), 1);
      EXPECT_TRUE(read_bytes(backup_dir() + "/" + kept[0]) == old_save);
      EXPECT_TRUE(r.lines.contains("The save on the cartridge is kept in " + backup_dir() + "/" + kept[0] + "."));
    } else {
      EXPECT_TRUE(kept.isEmpty()) << kept.join(' ').toStdString();
    }
    QDir(backup_dir()).removeRecursively();
    sim.stop();
  }
}

TEST_F(FaultMatrix, NoCartridgeOrUnknownSizeTransfersNothing) {
  QByteArray unknown = make_rom(0x100000, kUnknownCrc1, kUnknownCrc2, 6);
  ASSERT_TRUE(write_bytes(file("unknown.z64"), unknown));
  struct Case {
    const char* name;
    std::vector<std::string> sim;
    QStringList args;
    int code;
    QString line;
  } cases[] = {
      {"empty slot", {"--no-cart"}, {"dump", "out"}, 2,
       "The cartridge was not identified; give its size with --size (8M, 64Mbit, 0x800000) or let --size auto "
       "find it on the bus."},
      {"empty slot, size given", {"--no-cart"}, {"dump", "out", "--size", "1048576"}, 1, "No cartridge."},
      {"empty slot, save write", {"--no-cart"}, {"write-save", "new.sav", "--size", "32768"}, 1, "No cartridge."},
      {"unknown cartridge", {"--rom", file("unknown.z64").toStdString()}, {"read-save", "out"}, 2,
       "The cartridge was not identified; give its save size with --size (32K, 256Kbit)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_bytes(file("out"), kOldFile));
    ASSERT_TRUE(write_bytes(file("cart.sav"), old_save));
    ASSERT_TRUE(write_bytes(file("new.sav"), new_save));
    std::vector<std::string> args = c.sim;
    args.insert(args.end(), {"--save", file("cart.sav").toStdString()});
    if (!mount(args)) return;
    CliRun r = cli(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_FALSE(r.lines.contains("Start dump rom...") || r.lines.contains("Start write save..."));
    expect_promise(r, false, {}, c.line);
    sim.stop();
  }
}

TEST_F(FaultMatrix, OutputFileFaults) {
  if (!mount_with({})) return;
  // A path that cannot be written fails before the transfer.
  CliRun r = cli({"dump", "no/such/dir/out.n64"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.lines.contains("Save file error.no/such/dir/out.n64 (No such file or directory)"));
  EXPECT_FALSE(r.lines.contains("Start dump rom..."));

  // A disk without room for the file: refused before the transfer, the earlier file stays, no
  // partial one is left.
  QTemporaryDir small;
  ASSERT_TRUE(small.isValid());
  if (::mount("tmpfs", small.path().toLocal8Bit().constData(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  QString target = small.filePath("out.n64");
  ASSERT_TRUE(write_bytes(target, kOldFile));
  r = cli({"dump", target});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.lines.contains("Save file error." + target + " (No space left on device)"))
      << r.lines.join('\n').toStdString();
  EXPECT_FALSE(r.lines.contains("Start dump rom..."));
  EXPECT_EQ(read_bytes(target), kOldFile);
  EXPECT_EQ(QDir(small.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.n64"});
  umount(small.path().toLocal8Bit().constData());
}

// A second program while a job runs is refused before it sends anything; the job goes on unharmed.
TEST_F(FaultMatrix, ASecondProgramDuringAJobIsRefused) {
  ASSERT_TRUE(write_bytes(file("out"), kOldFile));
  if (!mount_with({"--rate", "8000000"})) return;
  QProcess first;
  start_cli(first, dir.path(), {"dump", "out"});
  ASSERT_TRUE(first.waitForStarted());
  // Wait until the dump is under way: its start line is out.
  for (int i = 0; i < 200 && !first.canReadLine(); ++i) first.waitForReadyRead(100);
  QByteArray seen;
  while (!seen.contains("Start dump rom...") && first.waitForReadyRead(5000)) seen += first.readAll();
  ASSERT_TRUE(seen.contains("Start dump rom..."));

  for (const QStringList& args : {QStringList{"info"}, QStringList{"write-save", "new.sav"}}) {
    CliRun second = cli(args);
    EXPECT_EQ(second.code, 1) << args.join(' ').toStdString();
    EXPECT_EQ(second.lines, QStringList{"The dumper is busy with another job."});
  }
  CliRun r = finish_cli(first);
  r.lines.prepend(QString::fromUtf8(seen));
  expect_promise(r, true, rom, ">Success!");
  EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);
}

// The old save cannot be kept as a file: the write does not begin.
TEST_F(FaultMatrix, ASaveWriteWhoseBackupCannotBeKeptWritesNothing) {
  ASSERT_TRUE(write_bytes(file("out"), kOldFile));
  if (!mount_with({})) return;
  ASSERT_TRUE(write_bytes(file("data"), "a file where the data folder would be"));
  CliRun r = cli({"write-save", "new.sav"});
  expect_promise(r, false, {}, "The save on the cartridge could not be kept in " + backup_dir());
  EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);
  EXPECT_FALSE(r.lines.contains("Start write save..."));
}

// Another program holds the dumper, caught at any moment of its work (here holding the command
// file, and also in the middle of reading the identity block): a second program gets the busy
// line and nothing else, whatever it was asked to do.
TEST_F(FaultMatrix, ADumperHeldByAnotherProgramIsBusyWhateverItIsDoing) {
  ASSERT_TRUE(write_bytes(file("out"), kOldFile));
  if (!mount_with({})) return;
  int command_file = open(sim.path("CMD.CMD").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(command_file, 0);
  ASSERT_EQ(flock(command_file, LOCK_EX | LOCK_NB), 0);
  for (bool reading_identity : {false, true}) {
    SCOPED_TRACE(reading_identity ? "reading the identity block" : "holding the command file");
    int identity = -1;
    if (reading_identity) {
      identity = open(sim.path("V-DRIVER.DMP").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(flock(identity, LOCK_EX | LOCK_NB), 0);
    }
    for (const QStringList& args : {QStringList{"info"}, QStringList{"dump", "out"},
                                    QStringList{"write-save", "new.sav"}, QStringList{"read-save", "out"}}) {
      CliRun r = cli(args);
      EXPECT_EQ(r.lines, QStringList{"The dumper is busy with another job."}) << args.join(' ').toStdString();
      expect_promise(r, false, {}, {});
    }
    if (identity >= 0) close(identity);
  }
  close(command_file);
  EXPECT_EQ(cli({"info"}).code, 0) << "free again";
}

// Reads z64cli's output until text appears; what was read.
QByteArray wait_for(QProcess& p, const char* text) {
  QByteArray seen;
  while (!seen.contains(text) && p.waitForReadyRead(10000)) seen += p.readAllStandardOutput();
  EXPECT_TRUE(seen.contains(text)) << "never printed: " << text;
  return seen;
}

CliRun finish_after(QProcess& p, const QByteArray& seen) {
  CliRun r = finish_cli(p);
  QStringList first = QString::fromUtf8(seen).split('\n');
  if (first.last().isEmpty()) first.removeLast();
  r.lines = first + r.lines;
  return r;
}

// A save written in eight pieces, so an interruption can come between them.
const char kSaveInPieces[] =
    "function save_dump(job, size, b) { cpu_read(job, 0x08000000, size); }\n"
    "function save_write(job, size, b) { for (local at = 0; at < size; at += 4096) "
    "cpu_write(job, 0x08000000 + at, 4096); }\n";

struct Interruption {
  int signal_number;
  const char* name;
  const char* reading_job;  // the reading job it interrupts besides a save write
  const char* rate;         // the simulator's speed for that job
};

void PrintTo(const Interruption& i, std::ostream* os) { *os << i.name << " during " << i.reading_job; }

class Interruptions : public FaultMatrix, public ::testing::WithParamInterface<Interruption> {};

// A reading job stops and leaves no file under any name; a save write is finished and read back
// (or rolled back), also through a second signal, and the line says which save the cartridge holds.
TEST_P(Interruptions, StopAReadAndLetASaveWriteFinish) {
  const Interruption& c = GetParam();
  const QString by = QString("Interrupted by ") + c.name;
  ASSERT_TRUE(write_bytes(file("out"), kOldFile));
  if (!mount_with({"--rate", c.rate})) return;
  {
    QProcess p;
    start_cli(p, dir.path(), {c.reading_job, "out"});
    QByteArray seen = wait_for(p, "Start dump");
    EXPECT_EQ(stray_files(), QStringList()) << "the unwritten file has no name";
    kill(pid_t(p.processId()), c.signal_number);
    CliRun r = finish_after(p, seen);
    EXPECT_EQ(r.code, -1) << "ends by the signal";
    expect_promise(r, false, {}, by + ": the job stopped. out was not written");
    if (QString(c.reading_job) == "dump") {
      EXPECT_TRUE(r.lines.contains("Verdict: cancelled: no dump was made and no file was written."));
    }
  }
  sim.stop();

  if (!mount_with({"--rate", "20000"})) return;
  ASSERT_TRUE(write_bytes(file("script.nut"), kSaveInPieces));
  QProcess p;
  start_cli(p, dir.path(), {"write-save", "new.sav", "--script", file("script.nut")});
  QByteArray seen = wait_for(p, "Start write save...");
  kill(pid_t(p.processId()), c.signal_number);
  QByteArray err;
  while (!err.contains("Interrupted:") && p.waitForReadyRead(5000)) err += p.readAllStandardError();
  EXPECT_TRUE(err.contains("before z64cli ends"));
  kill(pid_t(p.processId()), c.signal_number);  // a second one does not cut the write short
  CliRun r = finish_after(p, seen);
  const bool is_new = read_bytes(file("cart.sav")) == new_save;
  SCOPED_TRACE(r.lines.join('\n').toStdString());
  // The last line names the save the cartridge holds, and it is that one.
  EXPECT_EQ(r.lines.last(), is_new ? by + ": the save write was finished and read back equal; the cartridge holds "
                                          "the new save."
                                   : by + ": the save write was undone and read back; the cartridge keeps its "
                                          "previous save.");
  EXPECT_EQ(r.code == 0, is_new);
  expect_promise(r, is_new, {}, {});
}

INSTANTIATE_TEST_SUITE_P(FaultMatrix, Interruptions,
                         ::testing::Values(Interruption{SIGINT, "SIGINT", "dump", "2000000"},
                                           Interruption{SIGTERM, "SIGTERM", "read-save", "20000"},
                                           Interruption{SIGHUP, "SIGHUP", "dump", "2000000"},
                                           Interruption{SIGQUIT, "SIGQUIT", "read-save", "20000"}),
                         [](const testing::TestParamInfo<Interruption>& i) { return std::string(i.param.name); });

// A FlashRAM cartridge's save write: a chip that fails or does not take, commands that never reach
// it, Ctrl-C in the middle of the erasing and programming: the chip holds the whole old save, or
// the whole new one once it was written and read back.
TEST_F(FaultMatrix, FlashRamSaveWrites) {
  constexpr int kFlash = 131072;
  ASSERT_TRUE(write_bytes(file("flash.z64"), make_rom(0x100000, kFlashRamCrc1, kFlashRamCrc2)));
  old_save = make_rom(kFlash, 0, 0, 5);
  new_save = make_rom(kFlash, 0, 0, 6);
  struct Case {
    const char* name;
    std::vector<std::string> sim;
    bool interrupt;
    QString line;
  } cases[] = {
      {"an erase fails", {"--flash-fault", "erase:4"}, false, "FlashRAM erase of sector 3 failed (status 0x02)"},
      {"a program does not take", {"--flash-fault", "lose-program:1000"}, false,
       QString("Save verify error at offset 0x%1").arg(999 * 128, 0, 16)},
      {"writes do not reach the chip", {"--lose-save-writes"}, false, "FlashRAM did not answer with its silicon ID"},
      {"a fault while the old save goes back", {"--flash-fault", "erase:1", "--flash-fault", "program:5"}, false,
       "Writing the previous save back again (2 of 3)..."},
      {"Ctrl-C during the write", {"--rate", "4000000"}, true, "Interrupted by SIGINT: the save write "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_bytes(file("out"), kOldFile));
    ASSERT_TRUE(write_bytes(file("cart.sav"), old_save) && write_bytes(file("new.sav"), new_save));
    std::vector<std::string> args = {"--rom", file("flash.z64").toStdString(), "--flashram", "--save",
                                     file("cart.sav").toStdString()};
    args.insert(args.end(), c.sim.begin(), c.sim.end());
    if (!mount(args)) return;
    QProcess p;
    start_cli(p, dir.path(), {"write-save", "new.sav"});
    QByteArray seen = wait_for(p, c.interrupt ? "Start write save..." : "Reading the save on the cartridge...");
    if (c.interrupt) kill(pid_t(p.processId()), SIGINT);
    CliRun r = finish_after(p, seen);
    const bool is_new = read_bytes(file("cart.sav")) == new_save;
    expect_promise(r, c.interrupt && is_new, {}, c.line);
    if (!c.interrupt) {
      EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);
    }
    sim.stop();
  }
}

// Interrupted while Info runs before the job: the request ends there, and says so.
TEST_F(FaultMatrix, AnInterruptionBeforeTheJobEndsTheRequest) {
  ASSERT_TRUE(write_bytes(file("out"), kOldFile));
  // 4 KiB/s: the identification's reads last over two seconds. Its N64 init command, in the
  // simulator's trace, shows it has begun.
  QTemporaryDir traces;
  const QString trace = traces.filePath("trace");
  if (!mount_with({"--rate", "4096", "--trace", trace.toStdString()})) return;
  QProcess p;
  start_cli(p, dir.path(), {"read-save", "out"});
  for (int i = 0; i < 1000 && !read_bytes(trace).contains("cmd group=0x10"); ++i) p.waitForFinished(10);
  ASSERT_TRUE(read_bytes(trace).contains("cmd group=0x10"));
  kill(pid_t(p.processId()), SIGHUP);
  CliRun r = finish_cli(p);
  EXPECT_EQ(r.code, -1);
  EXPECT_FALSE(r.lines.contains("Start dump save..."));
  expect_promise(r, false, {}, "Interrupted by SIGHUP before the job started: nothing was written.");
}

// A FlashRAM whose reads start elsewhere than asked (here at twice the offset) reads the same
// wrong save every time: the save is read a second time page by page, the two differ, and the job
// fails before anything is written: no file, no erase, no program. An erased chip reads the same
// either way: its read is right, and a write fails at its read-back and leaves it erased.
TEST_F(FaultMatrix, FlashRamReadsThatDependOnTheirSplit) {
  constexpr int kFlash = 131072;
  ASSERT_TRUE(write_bytes(file("flash.z64"), make_rom(0x100000, kFlashRamCrc1, kFlashRamCrc2)));
  const QByteArray varied = make_rom(kFlash, 0, 0, 5), erased(kFlash, char(0xFF));
  new_save = make_rom(kFlash, 0, 0, 6);
  const QString refusal =
      "FlashRAM reads depend on how they are split: byte 0x00080 read in pieces of 8192 bytes is not the "
      "byte read page by page, so this chip's save cannot be read reliably. Nothing was written to the chip.";
  struct Case {
    const char* name;
    QByteArray chip;
    QStringList args;
    bool succeeds;
    QString line;
  } cases[] = {
      {"read-save", varied, {"read-save", "out"}, false, refusal},
      {"write-save", varied, {"write-save", "new.sav"}, false, refusal},
      {"read-save of an erased chip", erased, {"read-save", "out"}, true, ">Success!"},
      {"write-save on an erased chip", erased, {"write-save", "new.sav"}, false, "The cartridge keeps its previous save."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    old_save = c.chip;
    ASSERT_TRUE(write_bytes(file("out"), kOldFile));
    ASSERT_TRUE(write_bytes(file("cart.sav"), old_save) && write_bytes(file("new.sav"), new_save));
    QFile::remove(file("trace"));
    if (!mount({"--rom", file("flash.z64").toStdString(), "--flash-addressing", "halved", "--save",
                file("cart.sav").toStdString(), "--trace", file("trace").toStdString()}))
      return;
    CliRun r = cli(c.args);
    sim.stop();
    expect_promise(r, c.succeeds, c.succeeds ? old_save : QByteArray(), c.line);
    EXPECT_EQ(r.lines.join('\n').contains("FlashRAM reads depend on how they are split"), !c.succeeds);
    EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);
    const QByteArray trace = read_bytes(file("trace"));
    EXPECT_TRUE(trace.contains("read array mode"));
    if (c.chip == varied) {
      EXPECT_FALSE(trace.contains("sector erase") || trace.contains("program page")) << "the chip was changed";
    }
  }
}

// z64cli dump out | sed ...: the reader goes away while the dump runs; the job stops as on a hangup.
TEST_F(FaultMatrix, ClosedOutputLeavesNoFile) {
  ASSERT_TRUE(write_bytes(file("out"), kOldFile));
  if (!mount_with({"--rate", "2000000"})) return;
  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.start("bash", {"-c", "\"$0\" dump out | sed '/Start dump rom/q'; exit ${PIPESTATUS[0]}", z64cli_path()});
  CliRun r = finish_cli(p);
  EXPECT_EQ(r.code, 128 + SIGPIPE) << r.err.toStdString();
  EXPECT_EQ(r.lines.last(), "Start dump rom...");
  EXPECT_TRUE(r.err.contains("Interrupted by a closed output: the job stopped. out was not written"))
      << r.err.toStdString();
  expect_promise(r, false, {}, {});
}

// SIGKILL gives no chance to clean up: an unnamed file vanishes with the process; where unnamed
// files are refused the hidden one stays hidden, and the next job in the directory removes it.
TEST_F(FaultMatrix, KilledOutrightLeavesNothingVisible) {
  ASSERT_TRUE(write_bytes(file("out"), kOldFile));
  if (!mount_with({"--rate", "2000000"})) return;
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "hidden");
    if (!unnamed) qputenv("Z64_NO_TMPFILE", "1");
    QProcess p;
    start_cli(p, dir.path(), {"dump", "out"});
    wait_for(p, "Start dump rom...");
    QStringList during = stray_files();
    kill(pid_t(p.processId()), SIGKILL);
    finish_cli(p);
    EXPECT_EQ(read_bytes(file("out")), kOldFile);
    EXPECT_EQ(stray_files(), during);
    if (unnamed) {
      EXPECT_EQ(during, QStringList());
    } else {
      ASSERT_EQ(during.size(), 1);
      EXPECT_TRUE(during[0].startsWith(".z64aradad-")) << during[0].toStdString();
      CliRun later = cli({"read-save", "later.sav"});
      EXPECT_EQ(later.code, 0);
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".z64aradad-"), QStringList());
      QFile::remove(file("later.sav"));
    }
    qunsetenv("Z64_NO_TMPFILE");
  }
}

// A second signal during a reading job ends z64cli at once; the hidden file of a file system
// without unnamed files goes with it.
TEST_F(FaultMatrix, ASecondSignalEndsAReadAtOnce) {
  ASSERT_TRUE(write_bytes(file("out"), kOldFile));
  // Slow enough that the first piece outlasts both signals: a cancelled read stops at its next piece.
  if (!mount_with({"--rate", "200000"})) return;
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "hidden");
    if (!unnamed) qputenv("Z64_NO_TMPFILE", "1");
    QProcess p;
    start_cli(p, dir.path(), {"dump", "out"});
    QByteArray seen = wait_for(p, "Start dump rom...");
    EXPECT_EQ(stray_files().size(), unnamed ? 0 : 1);
    kill(pid_t(p.processId()), SIGINT);
    QByteArray err;
    while (!err.contains("Interrupted:") && p.waitForReadyRead(5000)) err += p.readAllStandardError();
    kill(pid_t(p.processId()), SIGINT);
    CliRun r = finish_after(p, seen);
    EXPECT_EQ(r.code, -1);
    EXPECT_FALSE(r.lines.join('\n').contains("Interrupted by")) << "waited for the job";
    EXPECT_EQ(read_bytes(file("out")), kOldFile);
    EXPECT_EQ(stray_files(), QStringList());
    qunsetenv("Z64_NO_TMPFILE");
  }
}

// The hidden name has a length of its own: every name the file system takes can be written.
TEST_F(FaultMatrix, LongTargetNames) {
  if (!mount_with({})) return;
  for (int length : {242, 255, 256}) {
    SCOPED_TRACE(length);
    const QString name(length, QChar('n'));
    CliRun r = cli({"read-save", name});
    if (length > 255) {
      EXPECT_EQ(r.code, 1);
      EXPECT_TRUE(r.lines.contains("Save file error." + name + " (File name too long)"));
      EXPECT_FALSE(r.lines.contains("Start dump save..."));
    } else {
      EXPECT_EQ(r.code, 0) << r.lines.join('\n').toStdString();
      EXPECT_TRUE(read_bytes(file(name.toUtf8().constData())) == old_save);
      QFile::remove(file(name.toUtf8().constData()));
    }
    EXPECT_EQ(stray_files(), QStringList());
  }
}

// A pipe or a device under the target name is refused before the transfer and left as it is
// (a dump into /dev/null would otherwise replace the device with a plain file).
TEST_F(FaultMatrix, APipeOrADeviceIsNeverReplaced) {
  if (!mount_with({})) return;
  ASSERT_EQ(mkfifo(QFile::encodeName(file("fifo")).constData(), 0600), 0);
  for (const char* job : {"dump", "read-save"}) {
    SCOPED_TRACE(job);
    CliRun r = cli({job, "fifo"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.lines.contains("Save file error.fifo (not a regular file)")) << r.lines.join('\n').toStdString();
    EXPECT_FALSE(r.lines.contains("Start dump rom...") || r.lines.contains("Start dump save..."));
    struct stat st;
    EXPECT_TRUE(stat(QFile::encodeName(file("fifo")).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
  }
}

// The names in a directory as the system has them, bytes and all.
QList<QByteArray> raw_names(const QString& path) {
  QList<QByteArray> names;
  if (DIR* d = opendir(QFile::encodeName(path).constData())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names << QByteArray(e->d_name);
    closedir(d);
  }
  return names;
}

// A file name whose bytes are not UTF-8 reaches the file system unchanged, in and out.
TEST_F(FaultMatrix, FileNamesAreBytes) {
  if (!mount_with({})) return;
  const QByteArray name = "caf\xe9.sav";
  // Each argument goes through bash's printf (\351 is the byte 0xe9): a QProcess argument is
  // text, and would be encoded.
  auto run = [this](const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start("bash", QStringList{"-c", "a=(); for w; do a+=(\"$(printf -- \"$w\")\"); done; exec \"$0\" \"${a[@]}\"",
                                z64cli_path()} + args);
    return finish_cli(p);
  };
  CliRun r = run({"read-save", "caf\\351.sav"});
  EXPECT_EQ(r.code, 0) << r.lines.join('\n').toStdString() << r.err.toStdString();
  const QList<QByteArray> names = raw_names(dir.path());
  EXPECT_TRUE(names.contains(name));
  EXPECT_FALSE(names.contains("caf\xef\xbf\xbd.sav"));
  const QByteArray path = QFile::encodeName(dir.path()) + "/" + name;
  int fd = open(path.constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  QFile written;
  ASSERT_TRUE(written.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
  EXPECT_TRUE(written.readAll() == old_save);
  written.close();

  // And the same bytes name the file a save write reads.
  fd = open(path.constData(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, new_save.constData(), size_t(new_save.size())), new_save.size());
  close(fd);
  // The script named by --script too.
  ASSERT_TRUE(QFile::copy(QString::fromLocal8Bit(getenv("Z64_SOURCE")) + "/mapper/n64.nut", file("script.nut")));
  ASSERT_EQ(rename(QFile::encodeName(file("script.nut")).constData(),
                   (QFile::encodeName(dir.path()) + "/scr\xefpt.nut").constData()), 0);
  r = run({"write-save", "caf\\351.sav", "--script", "scr\\357pt.nut"});
  EXPECT_EQ(r.code, 0) << r.lines.join('\n').toStdString() << r.err.toStdString();
  EXPECT_TRUE(read_bytes(file("cart.sav")) == new_save);
  // QTemporaryDir, going by text, could not remove them.
  for (const QByteArray& made : {name, QByteArray("scr\xefpt.nut")}) unlink((QFile::encodeName(dir.path()) + "/" + made).constData());
}
}  // namespace
