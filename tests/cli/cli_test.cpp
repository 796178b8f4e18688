// z64cli as a user runs it, against a mounted z64sim: its lines, its files and its exit codes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "cli_fixture.h"
#include "job_images.h"
#include "n64_byte_order.h"
#include "n64_images.h"

using namespace clitest;
using namespace jobtest;

namespace {
// Runs info with the simulator mounted, then stops it and checks that every command given without
// a device ends with the same three lines of help and exit code 1.
TEST_F(CliTest, InfoShowsTheDeviceAndTheDemoCartridge) {
  // mount() has already recorded the failure, so the test just returns; going on would only add
  // failures that follow from it.
  if (!mount({"--demo"})) return;
  CliRun r = cli({"info"});
  EXPECT_EQ(r.code, 0);
  ASSERT_GE(r.lines.size(), 6);
  EXPECT_EQ(r.lines.mid(0, 2), (QStringList{"--Device information--", "Driver label: Z64"}));
  EXPECT_TRUE(r.lines.contains(QString::fromUtf8("Title: 1080\u00B0 Snowboarding (Euro)")));
  EXPECT_TRUE(r.lines.contains("ROM Size: 16384KB"));
  EXPECT_EQ(r.lines.last(), kDashes);

  // The volume has to be gone first. The mount root then points at an empty directory, and z64cli
  // sees it because a child process inherits this process's environment.
  sim.stop();
  QTemporaryDir empty;
  qputenv("Z64_MOUNT_ROOT", empty.path().toLocal8Bit());
  // Info and every job: where it looked and how to look elsewhere, and no file.
  for (const QStringList& args : {QStringList{"info"}, QStringList{"dump", "out.n64"}, QStringList{"read-save", "out.sav"},
                                  QStringList{"write-save", "out.sav", "--size", "32K"}}) {
    // write-save names a file that does not exist, yet the expected lines speak only of the
    // device: it is looked for before the file is opened.
    r = cli(args);
    EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
    // The whole output is compared, so an extra line, such as a half-printed device header, would
    // fail here.
    EXPECT_EQ(r.lines, QStringList({"Can not found dump device.",
                                    "Looked for the dumper's volume under " + empty.path() + "/ (from Z64_MOUNT_ROOT).",
                                    "Plug the dumper in, or set Z64_MOUNT_ROOT to the directory that holds its volume "
                                    "(for example Z64_MOUNT_ROOT=/mnt/usb)."}))
        << args.join(' ').toStdString();
  }
  // The variable belongs to the whole test process; left set, it would point later tests at a
  // directory that is deleted when this test ends.
  qunsetenv("Z64_MOUNT_ROOT");
  EXPECT_FALSE(QFile::exists(file("out.n64")));
  EXPECT_FALSE(QFile::exists(file("out.sav")));
}

// The plain path through all three jobs on one mounted cartridge: dump, read the save, write a new
// one. The simulator keeps the save in the backing file, so that file shows what the cartridge
// really holds before and after.
TEST_F(CliTest, DumpReadSaveAndWriteSaveSucceed) {
  QString backing = file("cart.sav");
  if (!mount({"--demo", "--save", backing.toStdString()})) return;
  CliRun r = cli({"dump", "out.n64"});
  EXPECT_EQ(r.code, 0);
  // Away from a terminal the transfer reports each tenth as a line of the log, between the
  // script's start and end.
  const QStringList progress = r.lines.filter(QRegularExpression("^Progress: "));
  // How many lines appear depends on how the transfer is cut up, so only a minimum is asked for;
  // the loop below then requires the percentage to rise strictly from line to line.
  ASSERT_GE(progress.size(), 5) << r.lines.join('\n').toStdString();
  const QRegularExpression percent(R"( of 16\.0 MiB \((\d+)%\))");
  for (int i = 1; i < progress.size(); ++i)
    EXPECT_GT(percent.match(progress[i]).captured(1).toInt(), percent.match(progress[i - 1]).captured(1).toInt())
        << progress.join('\n').toStdString();
  EXPECT_TRUE(progress.last().startsWith("Progress: 16.0 of 16.0 MiB (100%), "));
  EXPECT_TRUE(progress.first().contains("iB/s, ")) << "measured from the job's start: " << progress.first().toStdString();
  EXPECT_TRUE(progress.last().endsWith(" 0:00 left"));
  // The first progress line must directly follow the script's start line, and the last one must
  // directly precede its finish line.
  EXPECT_EQ(r.lines.indexOf(progress.first()) - 1, r.lines.indexOf("Start dump rom..."));
  EXPECT_EQ(r.lines.indexOf(progress.last()) + 1, r.lines.indexOf("Dump rom finish."));
  // The progress lines are taken out because their number and speeds vary from run to run; what
  // remains can be compared line by line.
  for (const QString& line : progress) r.lines.removeOne(line);
  // What is in the slot comes first, as Info shows it, then the size the job uses; the image's
  // checks follow the job's own lines (the demo cartridge carries no known boot code).
  ASSERT_GE(r.lines.size(), 7);
  EXPECT_EQ(r.lines.first(), "--Device information--");
  EXPECT_TRUE(r.lines.contains("ROM Size: 16384KB"));
  std::vector<uint8_t> rom = z64test::demo_rom();
  // The expected lines come from the test helpers applied to the same ROM. The comparison below
  // counts 13 lines back from the end: five of the job, five of checks, then the result, the
  // verdict and the dashes.
  QStringList checks = n64test::check_lines(rom.data(), rom.size());
  const QString verdict = n64test::verdict_line(rom.data(), rom.size());
  // The verdict ends the dump, after the result line.
  EXPECT_EQ(r.lines.mid(r.lines.size() - 13),
            QStringList({"ROM size: 16777216 bytes (from the cartridge).", "Reading data from ROM to file:", "out.n64",
                         "Start dump rom...", "Dump rom finish."}) +
                checks + QStringList({">Success!", verdict, kDashes}));
  EXPECT_TRUE(verdict.startsWith("Verdict: ")) << verdict.toStdString();
  EXPECT_TRUE(r.err.isEmpty()) << "no progress bar away from a terminal";
  EXPECT_TRUE(read_bytes(file("out.n64")) == QByteArray(reinterpret_cast<const char*>(rom.data()), int(rom.size())));

  EXPECT_EQ(cli({"read-save", "out.sav"}).code, 0);
  // No --size was given, so this also shows that the save's size was taken from the cartridge.
  EXPECT_TRUE(read_bytes(file("out.sav")) == read_bytes(backing));

  // make_rom() serves here as a source of save contents. Its 32768 bytes are the size of the
  // cartridge's save, and the backing file must hold exactly these bytes after the write.
  QByteArray fresh = make_rom(32768, 0, 0, 5);
  ASSERT_TRUE(write_bytes(file("in.sav"), fresh));
  r = cli({"write-save", "in.sav"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.lines.contains("Read 32768 Bytes"));
  EXPECT_TRUE(read_bytes(backing) == fresh);
}

// The bar is drawn only on a terminal, which a QProcess pipe is not. script(1) runs z64cli on a
// pseudo-terminal and passes on what appears there, so the bar and the log arrive together on its
// standard output.
TEST_F(CliTest, ATerminalGetsAProgressBarWithSpeed) {
  if (QStandardPaths::findExecutable("script").isEmpty()) GTEST_SKIP() << "no script(1) to lend a terminal";
  if (!mount({"--demo"})) return;
  QProcess p;
  p.setWorkingDirectory(dir.path());
  QString cmd = QString::fromLocal8Bit(getenv("Z64_BIN")) + "/z64cli dump out.n64";
  // With -e script returns the exit code of the command, without which a failed dump would still
  // look like 0; -q leaves out script's own messages, and /dev/null takes the recording it would
  // otherwise save as a file.
  p.start("script", {"-qec", cmd, "/dev/null"});
  ASSERT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.exitCode(), 0);
  QString screen = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(screen.contains("100%")) << screen.toStdString();
  EXPECT_TRUE(screen.contains(QRegularExpression(R"(\d [KMG]iB/s, )")));  // an unthrottled simulator may pass a GiB/s
  EXPECT_TRUE(screen.contains(">Success!"));
}

// Where a job's size comes from: --size if given, else the cartridge's table row. With neither,
// the job is refused with exit code 2 and writes no file.
TEST_F(CliTest, SizeComesFromTheCartridgeThenTheOptionAndIsNeverGuessed) {
  // Every case runs on an image of 0xC00000 = 12582912 bytes; only the two header CRCs, by which
  // the cartridge is identified or not, and the arguments differ.
  struct Case {
    const char* name;
    uint32_t crc1, crc2;
    QStringList args;
    int code;
    QString size_line;
    int expected_size;  // of the file; 0: no file
  } cases[] = {
      {"identified cartridge", kEepCrc1, kEepCrc2, {"dump", "out.n64"}, 0,
       "ROM size: 12582912 bytes (from the cartridge).", 0xC00000},
      {"a size given wins, and says so", kEepCrc1, kEepCrc2, {"dump", "out.n64", "--size", "1048576"}, 0,
       "ROM size: 1048576 bytes (from --size; the cartridge's table row says 12582912).", 0x100000},
      {"unknown cartridge, size given", kUnknownCrc1, kUnknownCrc2, {"dump", "out.n64", "--size", "0x100000"}, 0,
       "ROM size: 1048576 bytes (from --size).", 0x100000},
      {"unknown cartridge, no size", kUnknownCrc1, kUnknownCrc2, {"dump", "out.n64"}, 2,
       "The cartridge was not identified; give its size with --size (8M, 64Mbit, 0x800000) or let --size auto "
       "find it on the bus.",
       0},
      {"unknown cartridge, save without size", kUnknownCrc1, kUnknownCrc2, {"read-save", "out.n64"}, 2,
       "The cartridge was not identified; give its save size with --size (32K, 256Kbit).", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the file of the case before, which would otherwise make the check for no file fail.
    QFile::remove(file("out.n64"));
    QByteArray rom = make_rom(0xC00000, c.crc1, c.crc2, 9);
    ASSERT_TRUE(write_bytes(file("image.z64"), rom));
    if (!mount({"--rom", file("image.z64").toStdString()})) return;
    CliRun r = cli(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(r.lines.contains(c.size_line)) << r.lines.join('\n').toStdString();
    if (c.expected_size) {
      // The dump must be the first expected_size bytes of the image: all 12 MiB when the table
      // decides, 1 MiB when --size says so.
      EXPECT_TRUE(read_bytes(file("out.n64")) == rom.left(c.expected_size));
    } else {
      EXPECT_FALSE(QFile::exists(file("out.n64")));
    }
    // The next case rewrites image.z64 and mounts it anew, so this volume has to go first.
    sim.stop();
  }
}

// Makes a copy of the bytes, so the result does not depend on b afterwards.
QByteArray as_bytes(const n64test::Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())); }

// verify reads a file only, so no simulator is mounted. The test goes from an image with a valid
// boot checksum through its three byte orders to damaged, foreign, oversized and unreadable files.
TEST_F(CliTest, VerifyChecksAnImageInAnyByteOrder) {
  n64test::Bytes image = n64test::make_image(n64test::cic("6103"), 0x200000);
  // Worked out once, from the image in cartridge order: five check lines and the verdict. The same
  // lines must come out for each stored order, which holds only if verify turns the bytes back
  // before it sums them.
  QStringList expected = n64test::check_lines(image.data(), image.size()) << n64test::verdict_line(image.data(), image.size());
  EXPECT_TRUE(expected[3].startsWith("Boot checksum: OK (CIC 6103; ")) << expected[3].toStdString();
  for (N64ByteOrder order : {N64ByteOrder::kBigEndian, N64ByteOrder::kByteSwapped, N64ByteOrder::kWordSwapped}) {
    n64test::Bytes stored = image;
    // Reorders the copy in place; image itself stays in cartridge order for the next round and for
    // the damaged copy further down.
    n64_reorder(stored.data(), stored.size(), order);
    ASSERT_TRUE(write_bytes(file("image.rom"), as_bytes(stored)));
    CliRun r = cli({"verify", "image.rom"});
    // Another order than the cartridge's is said first: the sums are of the cartridge's order.
    const QStringList order_line =
        order == N64ByteOrder::kBigEndian ? QStringList()
        : order == N64ByteOrder::kByteSwapped
            ? QStringList{"Byte order: v64 (byte-swapped); the sums below are of the image in cartridge (z64) order."}
            : QStringList{"Byte order: n64 (word-swapped); the sums below are of the image in cartridge (z64) order."};
    EXPECT_EQ(r.lines, order_line + expected);
    EXPECT_EQ(r.code, 1) << "a good boot checksum alone is not a known good dump";
  }
  // One flipped bit is enough. Offset 0x40000 lies in the 1 MiB after 0x1000 that the N64 boot
  // checksum covers, so the header's sums no longer match.
  image[0x40000] ^= 4;
  ASSERT_TRUE(write_bytes(file("bad.z64"), as_bytes(image)));
  CliRun r = cli({"verify", "bad.z64"});
  EXPECT_EQ(r.code, 1);
  ASSERT_EQ(r.lines.size(), 6);
  EXPECT_TRUE(r.lines[3].startsWith("Boot checksum: MISMATCH (CIC 6103: header "));
  EXPECT_TRUE(r.lines[5].startsWith("Verdict: bad dump: ")) << r.lines[5].toStdString();

  // A file that is no N64 image is told so, not "homebrew?".
  ASSERT_TRUE(write_bytes(file("zeros.z64"), QByteArray(0x100000, '\0')));
  // The first four bytes are zero and so fit none of the three byte orders; there is no boot code
  // to check, and the checksum line has to say so instead of reporting a mismatch.
  r = cli({"verify", "zeros.z64"});
  EXPECT_EQ(r.code, 1);
  ASSERT_EQ(r.lines.size(), 6);
  EXPECT_TRUE(r.lines[3].startsWith("Boot checksum: not checked: the image starts with 00000000")) << r.lines[3].toStdString();
  EXPECT_TRUE(r.lines[5].startsWith("Verdict: bad dump: this is no N64 image")) << r.lines[5].toStdString();

  // Larger than any N64 ROM: said without reading it.
  {
    // The enclosing block closes the file before z64cli opens it.
    QFile big(file("big.z64"));
    // One byte over the limit: 64 MiB is 67108864, so the file holds 67108865. resize() sets the
    // length without the test having to write 64 MiB of data.
    ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(64 * 1024 * 1024 + 1));
  }
  r = cli({"verify", "big.z64"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lines, QStringList{"big.z64 holds 67108865 bytes, more than the largest N64 ROM (67108864 bytes): it is "
                                 "no N64 image."});

  // Both paths fail on opening. The system's own reason must appear in the line, so that a missing
  // file and a directory can be told apart.
  r = cli({"verify", "missing.z64"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lines, QStringList{"Open File error. missing.z64 (No such file or directory)"});
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.z64"));
  r = cli({"verify", "folder.z64"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lines, QStringList{"Open File error. folder.z64 (Is a directory)"});
}

// An image a DAT lists is named by its DAT name in every byte order, from --dat and from the user's
// DAT directory, in verify and after a dump; a broken DAT is reported with its line and ignored.
TEST_F(CliTest, AnImageADatListsIsNamedInEveryByteOrder) {
  const n64test::Bytes image = n64test::make_image(n64test::cic("6105"), 0x200000, 31);
  // Listed in the byte-swapped order: the hashes are over that order, not the cartridge's.
  ASSERT_TRUE(write_bytes(file("mine.dat"), n64test::dat_listing(image, "Cli Synth (Europe)", N64ByteOrder::kByteSwapped).c_str()));
  ASSERT_TRUE(write_bytes(file("broken.dat"), "clrmamepro (\n\tname \"x\"\n\tversion\n)\n"));
  const QString named = "Known good dump: Cli Synth (Europe)";
  const QString good = "Verdict: good dump: it is \"Cli Synth (Europe)\" of the DAT mine.dat (Nintendo - Nintendo 64, 2027.01.01).";
  // mine.dat holds the hashes of one order only. A file stored in another order can be found only
  // if its bytes are also hashed in the order the DAT lists.
  for (N64ByteOrder order : {N64ByteOrder::kBigEndian, N64ByteOrder::kByteSwapped, N64ByteOrder::kWordSwapped}) {
    n64test::Bytes stored = image;
    n64_reorder(stored.data(), stored.size(), order);
    ASSERT_TRUE(write_bytes(file("image.rom"), as_bytes(stored)));
    // The broken DAT comes first on purpose: its error must not keep the one after it from being
    // read.
    CliRun r = cli({"verify", "image.rom", "--dat", "broken.dat", "--dat", "mine.dat"});
    EXPECT_EQ(r.code, 0) << r.lines.join('\n').toStdString();
    // With that line gone the indexes are the same for every order: the DAT message at 0, five
    // check lines at 1 to 5 with the name as the last of them, and the verdict at 6.
    if (order != N64ByteOrder::kBigEndian && !r.lines.isEmpty()) r.lines.removeFirst();  // the byte order line
    ASSERT_EQ(r.lines.size(), 7);
    EXPECT_EQ(r.lines[0], "DAT broken.dat, line 3: \"version\" has no value; it is ignored.");
    EXPECT_EQ(r.lines[5], named);
    EXPECT_EQ(r.lines[6], good);
  }
  // image.rom is still the word-swapped copy of the last round. No DAT is named, and the data
  // directory set in SetUp() holds none, so the image stays unknown.
  CliRun r = cli({"verify", "image.rom"});
  EXPECT_EQ(r.code, 1) << "no DAT, no name";

  // The user's DAT directory, and a dump of the image.
  QTemporaryDir data_home;
  // The user's DATs are looked for in z64aradad/dat under XDG_DATA_HOME, so a data directory of
  // its own lets the test supply one without touching the real one.
  ASSERT_TRUE(QDir(data_home.path()).mkpath("z64aradad/dat"));
  ASSERT_TRUE(QFile::copy(file("mine.dat"), data_home.path() + "/z64aradad/dat/mine.dat"));
  // SetUp() chose this value; it is put back at the end because data_home is deleted with this
  // test while the variable lives on in the process.
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", data_home.path().toLocal8Bit());
  r = cli({"verify", "image.rom"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.lines.last(), good);
  EXPECT_TRUE(r.lines.contains(named));
  ASSERT_TRUE(write_bytes(file("cart.z64"), as_bytes(image)));
  if (mount({"--rom", file("cart.z64").toStdString()})) {
    for (const char* order : {"z64", "v64"}) {
      // 2M is the whole length of the image. The name must be found whichever order the file is
      // written in, although the DAT lists only the byte-swapped hashes.
      r = cli({"dump", "out.rom", "--size", "2M", "--byte-order", order});
      EXPECT_EQ(r.code, 0) << order;
      EXPECT_TRUE(r.lines.contains(named)) << order;
      ASSERT_GE(r.lines.size(), 3);
      EXPECT_EQ(r.lines.mid(r.lines.size() - 3), (QStringList{">Success!", good, kDashes})) << order;
    }
  }
  qputenv("XDG_DATA_HOME", saved);
}

// A second read: passes that agree write the file (and the report) once; a flaky contact's passes
// differ, and then nothing is written.
TEST_F(CliTest, PassesMustAgreeBeforeAnythingIsWritten) {
  QByteArray rom = make_rom(0x200000, kUnknownCrc1, kUnknownCrc2, 5);
  ASSERT_TRUE(write_bytes(file("image.z64"), rom));
  // The value of --size sits at index 3; the flaky run below replaces it there.
  const QStringList args{"dump", "out.n64", "--size", "2M", "--passes", "3", "--report", "out.txt"};
  if (!mount({"--rom", file("image.z64").toStdString()})) return;
  CliRun r = cli(args);
  EXPECT_EQ(r.code, 0) << r.lines.join('\n').toStdString();
  for (const char* line : {"Pass 2 of 3: reading the cartridge again.", "Pass 2 of 3 is the same as pass 1.",
                           "Pass 3 of 3 is the same as pass 1.", "All 3 passes read the same 2097152 bytes."})
    EXPECT_TRUE(r.lines.contains(line)) << line;
  EXPECT_TRUE(read_bytes(file("out.n64")) == rom);
  EXPECT_TRUE(QFile::exists(file("out.txt")));
  ASSERT_GE(r.lines.size(), 2);
  EXPECT_TRUE(r.lines[r.lines.size() - 2].endsWith(" Its 3 reads are the same.")) << r.lines[r.lines.size() - 2].toStdString();
  sim.stop();

  // The files of the good run must go, or their presence would hide whether the flaky run wrote
  // anything.
  ASSERT_TRUE(QFile::remove(file("out.n64")) && QFile::remove(file("out.txt")));
  if (!mount({"--rom", file("image.z64").toStdString(), "--flaky"})) return;
  // About one flipped bit a MiB: over 16 MiB a pass that reads clean is all but impossible.
  QStringList flaky_args = args;
  // The image has only 2 MiB, so most of this read lies past its end. That does not matter here:
  // the longer transfer is there to give the bit flips more bytes to hit.
  flaky_args[3] = "16M";
  r = cli(flaky_args);
  EXPECT_EQ(r.code, 1);
  const QStringList differ = r.lines.filter(QRegularExpression(
      R"(^Pass 2 of 3 differs from pass 1 in \d+ bytes, first at 0x[0-9A-F]{8}(, 0x[0-9A-F]{8})*\.$)"));
  // The pattern asks for a count of differing bytes and at least one address of eight upper-case
  // hex digits. Which bytes flip is left to chance, so no numbers are compared.
  EXPECT_EQ(differ.size(), 1) << r.lines.join('\n').toStdString();
  ASSERT_GE(r.lines.size(), 3);
  EXPECT_EQ(r.lines.mid(r.lines.size() - 3, 1), QStringList{">Operation failure."});
  EXPECT_TRUE(r.lines[r.lines.size() - 2].startsWith("Verdict: bad dump: the passes differ")) << r.lines[r.lines.size() - 2].toStdString();
  EXPECT_FALSE(QFile::exists(file("out.n64")));
  EXPECT_FALSE(QFile::exists(file("out.txt")));
  // QDir::Hidden makes a temporary file with a leading dot show up as well. The data directory
  // does not count, as only files are listed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"image.z64"})) << "no temporary left";

  // 1 and 17 lie just outside the accepted range of 2 to 16, and "x" is no number at all. Each is
  // a usage mistake: exit code 2 and a reason on standard error, not a failed job.
  for (const char* passes : {"1", "0", "x", "17"}) {
    r = cli({"dump", "out.n64", "--passes", passes});
    EXPECT_EQ(r.code, 2) << passes;
    EXPECT_TRUE(r.err.startsWith(QString("z64cli: --passes %1: give a number of reads from 2 to 16").arg(passes))) << passes;
  }
  EXPECT_TRUE(cli({"read-save", "a", "--report", "r.txt"}).err.startsWith("z64cli: --report is for dump only"));
}

// A report that cannot be written fails the dump before anything is read: no image without the
// report asked for.
TEST_F(CliTest, AReportThatCannotBeWrittenFailsBeforeTheTransfer) {
  if (!mount({"--demo"})) return;
  // The directory nodir does not exist, so the report cannot be created there.
  const CliRun r = cli({"dump", "out.n64", "--report", "nodir/r.txt"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.lines.contains("The report could not be written: nodir/r.txt (No such file or directory)"))
      << r.lines.join('\n').toStdString();
  // This line appears when the dump script begins; its absence shows that the failure came before
  // any transfer.
  EXPECT_FALSE(r.lines.contains("Start dump rom..."));
  EXPECT_TRUE(r.lines.contains(">Operation failure."));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no image, no temporary";
}

// The report keeps what a collector files with the image.
TEST_F(CliTest, TheReportNamesTheDumpAndItsChecks) {
  // The header fields are edited before the DAT listing and the expected checks are made from the
  // image, because the file hashes cover the header too. The boot checksum is not affected, since
  // it covers bytes from 0x1000 on.
  n64test::Bytes image = n64test::make_image(n64test::cic("6105"), 0x200000, 41);
  // The title field is 20 bytes from 0x20, padded with spaces. The array has a terminating zero as
  // its 21st element, which memcpy leaves out; the report must show the title without the padding.
  const char title[] = "REPORT SYNTH        ";
  memcpy(&image[0x20], title, 20);
  // The four characters of the game code take 0x3B to 0x3E; the revision is the byte right after
  // them, at 0x3F.
  memcpy(&image[0x3B], "NRSE", 4);
  image[0x3F] = 2;
  ASSERT_TRUE(write_bytes(file("cart.z64"), as_bytes(image)));
  ASSERT_TRUE(write_bytes(file("mine.dat"), n64test::dat_listing(image, "Report Synth (USA) (Rev 2)").c_str()));
  if (!mount({"--rom", file("cart.z64").toStdString()})) return;
  CliRun r = cli({"dump", "out.v64", "--size", "2M", "--byte-order", "v64", "--passes", "2", "--report", "out.txt",
                  "--dat", "mine.dat"});
  EXPECT_EQ(r.code, 0) << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.contains("Report written: out.txt"));
  const QStringList report = QString::fromUtf8(read_bytes(file("out.txt"))).split('\n');
  const QStringList checks = n64test::check_lines(image.data(), image.size());
  // There are 18 lines of text; the 19th element is the empty string that split() leaves after the
  // final line break.
  ASSERT_EQ(report.size(), 19) << report.join('\n').toStdString();
  EXPECT_EQ(report[0], "Z64 Aradad dump report");
  EXPECT_TRUE(report[1].startsWith("Program: z64cli ")) << report[1].toStdString();
  // mid(6) skips the six characters of the label, and the rest has to parse as an ISO date; the
  // time itself differs from run to run.
  EXPECT_TRUE(QDateTime::fromString(report[2].mid(6), Qt::ISODate).isValid()) << report[2].toStdString();
  EXPECT_TRUE(report[3].startsWith("Device: Z64, firmware ")) << report[3].toStdString();
  // The CRCs are padded to eight hex digits. toUpper() is meant for those digits but changes the
  // label as well, so replace() puts the label back.
  EXPECT_EQ(report.mid(4, 7), QStringList({"File: out.v64 (v64)", "Header title: REPORT SYNTH", "Game code: NRSE",
                                           "Revision: 2",
                                           QString("Header CRC1 CRC2: %1 %2")
                                               .arg(n64test::get_be32(&image[0x10]), 8, 16, QChar('0'))
                                               .arg(n64test::get_be32(&image[0x14]), 8, 16, QChar('0'))
                                               .toUpper()
                                               .replace("HEADER CRC1 CRC2", "Header CRC1 CRC2"),
                                           "Boot chip: CIC 6105", "ROM size: 2097152 bytes (from --size)."}));
  // Only the first four lines are compared with check_lines(), which is not given the DAT and so
  // cannot know the name; the fifth is spelled out below.
  EXPECT_EQ(report.mid(11, 4), checks.mid(0, 4));
  EXPECT_EQ(report[15], "Known good dump: Report Synth (USA) (Rev 2)");
  EXPECT_EQ(report[16], "Verdict: good dump: it is \"Report Synth (USA) (Rev 2)\" of the DAT mine.dat (Nintendo - Nintendo 64, 2027.01.01).");
  EXPECT_EQ(report[17], "Passes: 2, all the same");
  EXPECT_EQ(report[18], "");
}

// With --size auto the size is found by reading the bus. The cases cover a ROM followed by open
// bus, one that repeats past its end, two chips of different size, and one with no end inside the
// limit.
TEST_F(CliTest, SizeAutoFindsTheEndOfAnUnknownCartridge) {
  // 0x1400000 is 20 MiB, the 16 + 4 of the chips. 0x4100000 is 65 MiB, so the probe must stop at
  // 0x4000000, 64 MiB, and probed says so; in the other rows 0 stands for the image's own size.
  struct Case {
    const char* name;
    int rom_size;
    std::vector<std::string> sim_args;
    int probed;  // the size found; the image's own when 0
  } cases[] = {
      {"open bus past the end", 0x500000, {}, 0},
      {"mirror past the end", 0xC00000, {"--mirror"}, 0},
      {"mirror of 16 + 4 MiB chips", 0x1400000, {"--mirror"}, 0},
      {"no end up to the limit", 0x4100000, {}, 0x4000000},
  };
  const QString limit_line =
      "ROM size probe: the cartridge shows no end up to 64 MiB, the largest N64 ROM; the dump takes 64 MiB.";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray rom = make_rom(c.rom_size, kUnknownCrc1, kUnknownCrc2, 3);
    ASSERT_TRUE(write_bytes(file("image.z64"), rom));
    std::vector<std::string> args = c.sim_args;
    args.insert(args.end(), {"--rom", file("image.z64").toStdString()});
    if (!mount(args)) return;
    CliRun r = cli({"dump", "out.n64", "--size", "auto"});
    EXPECT_EQ(r.code, 0);
    const int size = c.probed ? c.probed : c.rom_size;
    EXPECT_TRUE(r.lines.contains(QString("ROM size: %1 bytes (probed on the bus).").arg(size)));
    // The notice about the limit must appear in the last case and in none of the others.
    EXPECT_EQ(r.lines.contains(limit_line), c.probed != 0);
    // left() changes nothing when size is the whole image; in the last case it cuts the 65 MiB
    // down to the 64 MiB dumped.
    EXPECT_TRUE(read_bytes(file("out.n64")) == rom.left(size));
    sim.stop();
  }
  // An empty slot has to be told apart from a ROM without an end: the job fails instead of dumping
  // 64 MiB of nothing.
  if (!mount({"--no-cart"})) return;
  // A new file name, because out.n64 still exists from the cases above.
  CliRun r = cli({"dump", "out2.n64", "--size", "auto"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lines.last(), "ROM size probe: no cartridge answers on the bus.");
  EXPECT_FALSE(QFile::exists(file("out2.n64")));
}

// --byte-order changes only how the dumped file is stored. The checks are worked out once, from
// the ROM as delivered, and hold for all three runs.
TEST_F(CliTest, ByteOrderOfTheDumpedFile) {
  if (!mount({"--demo"})) return;
  std::vector<uint8_t> rom = z64test::demo_rom();
  QStringList checks = n64test::check_lines(rom.data(), rom.size());
  for (N64ByteOrder order : {N64ByteOrder::kByteSwapped, N64ByteOrder::kWordSwapped, N64ByteOrder::kBigEndian}) {
    const char* name = order == N64ByteOrder::kByteSwapped ? "v64" : order == N64ByteOrder::kWordSwapped ? "n64" : "z64";
    SCOPED_TRACE(name);
    CliRun r = cli({"dump", "out.rom", "--byte-order", name});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.lines.contains(checks[1])) << "the hashes are those of the image as delivered";
    std::vector<uint8_t> expected = rom;
    // Turns the copy into the order asked for, so the whole file can be compared byte by byte.
    n64_reorder(expected.data(), expected.size(), order);
    EXPECT_TRUE(read_bytes(file("out.rom")) == as_bytes(expected));
  }
}

// The header CRCs identify a cartridge whose table row names an EEPROM save. Both directions must
// then end with a refusal as the last line and exit code 1, and the read must leave no file.
TEST_F(CliTest, SaveTransfersOfAnEepromCartridgeAreRefused) {
  ASSERT_TRUE(write_bytes(file("image.z64"), make_rom(0xC00000, kEepCrc1, kEepCrc2)));
  if (!mount({"--rom", file("image.z64").toStdString()})) return;
  ASSERT_TRUE(write_bytes(file("in.sav"), QByteArray(32768, 'x')));
  CliRun r = cli({"read-save", "out.sav"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lines.last(), "Not enabled (EEP/FRAM Read) in this client");
  EXPECT_FALSE(QFile::exists(file("out.sav")));
  r = cli({"write-save", "in.sav"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.lines.last(), "Not enabled (EEP/FRAM Write) in this client");
}

// A FlashRAM cartridge: its 128 KiB save is read, written (and read back) and read again exactly.
TEST_F(CliTest, FlashRamSaveRoundTrip) {
  constexpr int kFlash = 131072;
  ASSERT_TRUE(write_bytes(file("image.z64"), make_rom(0x100000, kFlashRamCrc1, kFlashRamCrc2)));
  // Two different contents, so every comparison below shows whether the chip holds the save from
  // before or after the write.
  const QByteArray old_save = make_rom(kFlash, 0, 0, 21), new_save = make_rom(kFlash, 0, 0, 22);
  ASSERT_TRUE(write_bytes(file("cart.sav"), old_save) && write_bytes(file("in.sav"), new_save));
  if (!mount({"--rom", file("image.z64").toStdString(), "--flashram", "--save", file("cart.sav").toStdString()}))
    return;
  // Neither a size nor a save type is given; both come from the cartridge's table row.
  CliRun r = cli({"read-save", "out.sav"});
  EXPECT_EQ(r.code, 0) << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.contains("RAM Type: FRAM"));
  EXPECT_TRUE(r.lines.contains("Save size: 131072 bytes (from the cartridge)."));
  EXPECT_TRUE(r.lines.contains("FlashRAM silicon ID 11118001 00C2001E (29L1100)"));
  EXPECT_TRUE(read_bytes(file("out.sav")) == old_save);

  // A script written for SRAM alone is refused, the function named.
  ASSERT_TRUE(write_bytes(file("sram.nut"), "function save_dump(job, s, b) { cpu_read(job, 0x08000000, s); }"));
  r = cli({"read-save", "sram_script.sav", "--script", file("sram.nut")});
  // The script can be loaded and has a save_dump, but a FlashRAM needs flashram_dump. The job must
  // fail rather than fall back to the SRAM function.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.lines.contains("The script has no flashram_dump function: it cannot transfer a FlashRAM save."))
      << r.lines.join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(file("sram_script.sav")));

  // A file of another size is refused before anything is sent.
  ASSERT_TRUE(write_bytes(file("sram.sav"), new_save.left(32768)));
  r = cli({"write-save", "sram.sav"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.lines.contains("The file holds 32768 bytes and the cartridge's save 131072: a save file must be "
                               "exactly the save's size. Nothing was written."))
      << r.lines.join('\n').toStdString();
  // The simulator's backing file is unchanged, which confirms that the refused write sent nothing
  // to the chip.
  EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);

  r = cli({"write-save", "in.sav"});
  EXPECT_EQ(r.code, 0) << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.contains("Save verified."));
  EXPECT_TRUE(read_bytes(file("cart.sav")) == new_save);
  // The save the chip held is kept as a file.
  const QDir backups(file("data/z64aradad/backups"));
  // Exactly one backup: the write that succeeded made it, and the refused one before it left none.
  ASSERT_EQ(backups.entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(read_bytes(backups.filePath(backups.entryList(QDir::Files)[0])) == old_save);
  // Reads the new save back through a separate run, so the check does not rest on the write's own
  // verification.
  r = cli({"read-save", "again.sav"});
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(read_bytes(file("again.sav")) == new_save);
}

// A FlashRAM cartridge the table does not know: --save-type flashram says what it is; its one size
// is taken, and no other is accepted.
TEST_F(CliTest, FlashRamChosenByHand) {
  // The header CRCs match no table row, while --flashram below still gives the simulated cartridge
  // such a chip; only the option can tell z64cli about it.
  ASSERT_TRUE(write_bytes(file("image.z64"), make_rom(0x100000, kUnknownCrc1, kUnknownCrc2)));
  const QByteArray old_save = make_rom(131072, 0, 0, 23);
  ASSERT_TRUE(write_bytes(file("cart.sav"), old_save) && write_bytes(file("in.sav"), make_rom(131072, 0, 0, 24)));
  if (!mount({"--rom", file("image.z64").toStdString(), "--flashram", "--save", file("cart.sav").toStdString()}))
    return;
  CliRun r = cli({"read-save", "out.sav", "--save-type", "flashram"});
  EXPECT_EQ(r.code, 0) << r.lines.join('\n').toStdString();
  EXPECT_TRUE(r.lines.contains("Save size: 131072 bytes (of a FlashRAM)."));
  EXPECT_TRUE(read_bytes(file("out.sav")) == old_save);

  // 2K is a well-formed size, so it passes the argument check and is refused by the job with exit
  // code 1. The two mistakes below are caught as usage errors with exit code 2.
  r = cli({"write-save", "in.sav", "--save-type", "flashram", "--size", "2K"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.lines.contains("A FlashRAM save is 131072 bytes, not 2048: choose 128 K as the save size."))
      << r.lines.join('\n').toStdString();
  EXPECT_TRUE(read_bytes(file("cart.sav")) == old_save);

  for (const QStringList& args : {QStringList{"dump", "x.n64", "--save-type", "flashram"},
                                  QStringList{"read-save", "x.sav", "--save-type", "eeprom"}}) {
    r = cli(args);
    EXPECT_EQ(r.code, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains("--save-type")) << r.err.toStdString();
  }
}

// Two ways for a dump to fail because of its script: one that throws while it runs, and one that
// does not exist. Both must exit with 1.
TEST_F(CliTest, FailuresExitNonZero) {
  if (!mount({"--demo"})) return;
  ASSERT_TRUE(write_bytes(file("bad.nut"), "function cpu_dump(job, a, b) { throw \"no\"; }"));
  CliRun r = cli({"dump", "out.n64", "--script", file("bad.nut")});
  EXPECT_EQ(r.code, 1);
  ASSERT_GE(r.lines.size(), 3);
  // A dump that fails closes with the same three lines as a good one: the result, the verdict and
  // the dashes. mid() with a count of 1 picks the result as a list of one.
  EXPECT_EQ(r.lines.mid(r.lines.size() - 3, 1), QStringList{">Operation failure."});
  EXPECT_TRUE(r.lines[r.lines.size() - 2].startsWith("Verdict: no dump was made"));
  EXPECT_EQ(r.lines.last(), kDashes);
  EXPECT_FALSE(QFile::exists(file("out.n64")));

  r = cli({"dump", "out.n64", "--script", file("missing.nut")});
  EXPECT_EQ(r.code, 1);
  // These three lines are the whole output, so a script that does not exist is noticed before any
  // device information is printed.
  EXPECT_EQ(r.lines, (QStringList{"Not exists script file :", file("missing.nut"), kDashes}));

}

// The script of tests/app/fixtures/deep_stacks.nut: z64cli reports a failed job, it does not die.
TEST_F(CliTest, DeepScriptsFailCleanly) {
  if (!mount({"--demo"})) return;
  CliRun r = cli({"dump", "out.n64", "--script", Z64_DEEP_SCRIPT});
  const std::string log = r.lines.join('\n').toStdString();
  // finish_cli() gives -1 when the process is killed by a signal, so a 1 here means that z64cli
  // survived the overflow and ended by itself.
  EXPECT_EQ(r.code, 1) << log << r.err.toStdString();
  for (const char* line : {"chain freed, 100000 deep", "runaway: stack overflow",
                           "AN ERROR HAS OCCURED [stack overflow]", ">Operation failure."})
    EXPECT_TRUE(r.lines.contains(line)) << line << " missing from\n" << log;
  EXPECT_FALSE(QFile::exists(file("out.n64")));
  // The report of the uncaught runaway names about a million frames; only its start is shown.
  EXPECT_LE(r.lines.filter(QStringLiteral("*FUNCTION [runaway()]")).size(), 2000);
  // The lines held back are summed up in a single line with their count, so the user can tell that
  // the log was cut.
  EXPECT_EQ(r.lines.filter(QRegularExpression(R"(^The script printed \d+ more lines; they are not shown\.$)")).size(), 1) << log;
}

// Runs without a simulator: the arguments are checked before a device is looked for. Each mistake
// exits with 2, and its reason is the first line on standard error, ahead of the usage.
TEST(CliUsage, EachMistakeIsNamedOnALineBeforeTheUsage) {
  const QString kSizeForms = " is not a size: give bytes (8388608), hex (0x800000), K or M (512K, 8M), Mbit (64Mbit) or auto";
  // The limits are tested just past their edge: 65M is one MiB above the 64 MiB a ROM may have,
  // and 129K is one KiB above the 128 KiB of a save. 2048M is 2147483648, one more than a signed
  // 32-bit integer holds.
  const struct {
    QStringList args;
    QString reason;
  } cases[] = {
      {{}, "no command given"},
      {{"flash", "a"}, "unknown command 'flash'"},
      {{"dump"}, "dump needs a FILE"},
      {{"info", "x"}, "info takes no FILE"},
      {{"dump", "a", "b"}, "one FILE only: 'b' is a second one"},
      {{"dump", "a", "--sise", "8M"}, "unknown option --sise"},
      {{"dump", "a", "--size"}, "--size needs a value"},
      {{"verify", "a", "--size", "8M"}, "--size is for the jobs (dump, read-save, write-save), not verify"},
      {{"read-save", "a", "--size", "auto"}, "--size auto is for dump only"},
      {{"write-save", "a", "--byte-order", "v64"}, "--byte-order is for dump only"},
      {{"dump", "a", "--byte-order", "x"}, "--byte-order x: give z64, v64 or n64"},
      {{"dump", "a", "--size", "big"}, "--size big" + kSizeForms},
      {{"dump", "a", "--size", "8Q"}, "--size 8Q" + kSizeForms},
      {{"dump", "a", "--size", "1.5M"}, "--size 1.5M" + kSizeForms},
      {{"dump", "a", "--size", "0"}, "--size 0" + kSizeForms},
      {{"dump", "a", "--size", "0x"}, "--size 0x" + kSizeForms},
      {{"dump", "a", "--size", "0x8M"}, "--size 0x8M" + kSizeForms},
      {{"dump", "a", "--size", "2048M"}, "--size 2048M" + kSizeForms},  // beyond what a number holds
      {{"read-save", "a", "--dat", "x.dat"}, "--dat is for dump and verify only"},
      {{"verify", "a", "--dat"}, "--dat needs a value"},
      // An option given twice would lose one of its values without a word.
      {{"dump", "a", "--size", "8M", "--size", "4M"}, "--size is given twice"},
      {{"dump", "a", "--size", "auto", "--size", "4M"}, "--size is given twice"},
      {{"dump", "a", "--byte-order", "v64", "--byte-order", "n64"}, "--byte-order is given twice"},
      {{"read-save", "a", "--save-type", "sram", "--save-type", "flashram"}, "--save-type is given twice"},
      // More than any N64 cartridge holds (the settings box's largest sizes).
      {{"dump", "a", "--size", "65M"}, "--size 65M is more than an N64 cartridge's ROM: at most 67108864 bytes (512 Mbit)"},
      {{"read-save", "a", "--size", "129K"}, "--size 129K is more than an N64 cartridge's save: at most 131072 bytes (128 K)"},
      {{"write-save", "a", "--size", "1M"}, "--size 1M is more than an N64 cartridge's save: at most 131072 bytes (128 K)"},
      // The report under the image's name would leave a report and no image.
      {{"dump", "a.z64", "--report", "./a.z64"}, "--report ./a.z64 is the dump's own FILE: the report would replace the image"},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    QProcess p;
    start_cli(p, dir.path(), c.args);
    const CliRun r = finish_cli(p);
    SCOPED_TRACE(c.args.join(' ').toStdString());
    EXPECT_EQ(r.code, 2);
    const QStringList err = r.err.split('\n');
    // Guards the index 1 below; if the output had only one line, reading err[1] would stop the
    // whole test program.
    ASSERT_GE(err.size(), 2);
    EXPECT_EQ(err[0], "z64cli: " + c.reason);
    EXPECT_TRUE(err[1].startsWith("usage: z64cli info"));
    // Nothing may go to standard output, so a script that captures it does not take an error for a
    // result.
    EXPECT_TRUE(r.lines.isEmpty());
  }
}

// Through a pipe, progress lines come at least every tenth of each transfer: a small cartridge's
// dump, and each of a save write's four transfers (the old save twice, the write, the read-back).
TEST_F(CliTest, ProgressLinesComeAtLeastEveryTenth) {
  ASSERT_TRUE(write_bytes(file("image.z64"), make_rom(0x400000, kUnknownCrc1, kUnknownCrc2, 3)));
  ASSERT_TRUE(write_bytes(file("in.sav"), make_rom(32768, 0, 0, 9)));
  if (!mount({"--rom", file("image.z64").toStdString(), "--save", file("cart.sav").toStdString()})) return;
  const QRegularExpression percent(R"(^Progress: .* \((\d+)%\))");
  // Each pair holds a command and the number of transfers it should make, counted below by the
  // lines that reach 100%.
  for (const auto& [args, transfers] : {std::pair{QStringList{"dump", "out.n64", "--size", "4M"}, 1},
                                        std::pair{QStringList{"write-save", "in.sav", "--size", "32K"}, 4}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const CliRun r = cli(args);
    EXPECT_EQ(r.code, 0);
    int at = 0, ends = 0;
    for (const QString& line : r.lines.filter(percent)) {
      const int now = percent.match(line).captured(1).toInt();
      // A percentage that falls marks the start of another transfer, so the step is measured from
      // 0 again. After 100 a line with 10 is a step of 10, not of -90.
      if (now < at) at = 0;  // the next transfer
      EXPECT_LE(now - at, 10) << line.toStdString();
      at = now;
      // Counts the lines that reach 100%. Each transfer must have exactly one, so a transfer that
      // stops short or reports its end twice changes the total.
      ends += now == 100;
    }
    EXPECT_EQ(ends, transfers) << r.lines.join('\n').toStdString();
  }
}

// Asking for help is no mistake, wherever it is asked.
TEST(CliUsage, HelpIsAnsweredWhereverItIsAsked) {
  QTemporaryDir dir;
  for (const QStringList& args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"dump", "a", "--help"},
                                  QStringList{"write-save", "-h"}}) {
    QProcess p;
    start_cli(p, dir.path(), args);
    // "write-save -h" has no FILE and would be a mistake otherwise, yet help wins: exit code 0,
    // and the text on standard output rather than standard error.
    const CliRun r = finish_cli(p);
    SCOPED_TRACE(args.join(' ').toStdString());
    EXPECT_EQ(r.code, 0);
    ASSERT_FALSE(r.lines.isEmpty());
    EXPECT_TRUE(r.lines[0].startsWith("usage: z64cli info"));
    EXPECT_TRUE(r.lines.contains("While a job transfers: a bar with bytes, speed and time left on a terminal (stderr), and a"));
    EXPECT_TRUE(r.err.isEmpty());
  }
  // "dump a --help" names an output file; the empty directory shows that no job was started for
  // it.
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Every accepted way of writing a size is run through a real dump, and both the line in the log
// and the length of the file must agree with it.
TEST_F(CliTest, SizeTakesBytesHexAndUnits) {
  ASSERT_TRUE(write_bytes(file("image.z64"), make_rom(0x200000, kUnknownCrc1, kUnknownCrc2, 3)));
  if (!mount({"--rom", file("image.z64").toStdString()})) return;
  // K and M count in steps of 1024, and bits are divided by 8: 2Mbit is 2 * 1048576 / 8 = 262144
  // bytes, and 4096Kbit is 4096 * 1024 / 8 = 524288. Case does not matter in 0X and mbit. All
  // sizes fit in the 2 MiB image.
  const struct {
    const char* size;
    int bytes;
  } cases[] = {{"262144", 262144}, {"0x40000", 262144}, {"0X40000", 262144}, {"256K", 262144}, {"256KiB", 262144},
               {"2Mbit", 262144},  {"1M", 1048576},     {"1MiB", 1048576},   {"8mbit", 1048576}, {"4096Kbit", 524288}};
  for (const auto& c : cases) {
    const CliRun r = cli({"dump", "out.n64", "--size", c.size});
    EXPECT_EQ(r.code, 0) << c.size;
    EXPECT_TRUE(r.lines.contains(QString("ROM size: %1 bytes (from --size).").arg(c.bytes))) << c.size;
    // All runs write the same file. The last one follows dumps of 1 MiB with a smaller size, so it
    // also shows that nothing of a longer file is left behind.
    EXPECT_EQ(read_bytes(file("out.n64")).size(), c.bytes) << c.size;
  }
}
}  // namespace
