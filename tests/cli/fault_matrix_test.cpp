// One promise, tried against every fault we can make: a job ends in success with exactly the right
// bytes, or it fails and changes nothing: no new file, an older file under the name untouched, the
// cartridge's save all old or all new.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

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
                                "rom.z64", "data"})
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
      {"device fails reading the save back", {"--fail-after", std::to_string(kBeforeJob + kSaveSize + 100)},
       {"write-save", "new.sav"}, nullptr, false, "device read error"},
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
    // A write that began kept the old save first; one refused before it began kept nothing.
    const QStringList kept = backups();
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
       "The cartridge was not identified; give its size with --size BYTES or --size auto."},
      {"empty slot, size given", {"--no-cart"}, {"dump", "out", "--size", "1048576"}, 1, "No cartridge."},
      {"empty slot, save write", {"--no-cart"}, {"write-save", "new.sav", "--size", "32768"}, 1, "No cartridge."},
      {"unknown cartridge", {"--rom", file("unknown.z64").toStdString()}, {"read-save", "out"}, 2,
       "The cartridge was not identified; give its save size with --size BYTES."},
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

  // Disk full while the file is written: the earlier file stays, no partial one is left.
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

// Interrupted during the job: the process goes, its temporary with it; the earlier file stays.
TEST_F(FaultMatrix, InterruptionLeavesTheEarlierFile) {
  ASSERT_TRUE(write_bytes(file("out"), kOldFile));
  if (!mount_with({"--rate", "4000000"})) return;
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    QProcess p;
    start_cli(p, dir.path(), {"dump", "out"});
    QByteArray seen;
    while (!seen.contains("Start dump rom...") && p.waitForReadyRead(5000)) seen += p.readAll();
    ASSERT_TRUE(seen.contains("Start dump rom..."));
    ASSERT_EQ(stray_files().size(), 1) << "the temporary exists during the transfer";
    kill(pid_t(p.processId()), signal_number);
    CliRun r = finish_cli(p);
    EXPECT_EQ(r.code, -1) << "ended by the signal";
    EXPECT_EQ(read_bytes(file("out")), kOldFile);
    EXPECT_EQ(stray_files(), QStringList());
  }
}
}  // namespace
