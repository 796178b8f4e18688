// The mounted z64sim volume as any program sees it: files, errors, options, several processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "byte_order.h"
#include "crc16.h"
#include "sector.h"
#include "sim_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using z64test::direct_read;
using z64test::direct_write;
using z64test::SimFixture;
using z64test::SimVolume;

// Save memory begins at this command address, so address minus base is the offset into the
// 32768-byte save image the tests compare with.
constexpr uint32_t kSramBase = 0x08000000;

// Builds one 512-byte command sector. The address lies little-endian at bytes 3 to 6, the data
// length at 7 and 8, and the data from byte 9. The checksum takes 510 and 511, so at most 501 data
// bytes fit; nothing here checks that.
Bytes sealed(uint8_t group, uint8_t op, uint32_t address = 0, const Bytes& data = {}) {
  Bytes s(sector::kSize, 0);
  s[0] = sector::kMarkerByte;
  s[1] = group;
  s[2] = op;
  bytes::put_le32(&s[3], address);
  bytes::put_le16(&s[7], uint32_t(data.size()));
  std::copy(data.begin(), data.end(), s.begin() + 9);
  // Computed after the other fields are in place, because a later change to them would no longer
  // match it. The high byte is stored first, unlike the little-endian address and length.
  uint16_t crc = generate_crc16(s.data(), int(s.size()));
  s[510] = uint8_t(crc >> 8);
  s[511] = uint8_t(crc);
  return s;
}

// A file that cannot be opened gives an empty vector, so a comparison with expected bytes fails
// instead of throwing.
Bytes file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string file_text(const std::string& path) {
  Bytes b = file_bytes(path);
  return std::string(b.begin(), b.end());
}

// A private directory for files a test gives the daemon (ROMs, saves, traces).
struct Scratch {
  std::string dir;
  Scratch() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char name[] = "/tmp/z64sim-files-XXXXXX";
    dir = mkdtemp(name);
  }
  ~Scratch() {
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) perror("rm");
  }
  std::string path(const char* name) const { return dir + "/" + name; }
};

// Waits for a forked child with a deadline; its exit status, or -1 when it had to be killed.
int reap(pid_t pid, std::chrono::seconds deadline = std::chrono::seconds(20)) {
  auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  // With WNOHANG, waitpid returns 0 only while the child still runs, so the loop also ends on an
  // error.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be ignored, so this blocking wait collects the child and leaves no zombie
      // behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A child ended by a signal also gives -1, so expecting 0 catches crashes as well as hangs.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Volume : public SimFixture {
 protected:
  long send(const Bytes& batch) { return direct_write(sim_.path("CMD.CMD"), batch.data(), batch.size()); }
  // Shortens the buffer to what was really served. A failed read gives an empty vector, so a size
  // check covers both short reads and errors.
  Bytes read(const char* file, uint64_t offset, size_t length) {
    Bytes out(length);
    long n = direct_read(sim_.path(file), offset, out.data(), length);
    out.resize(n < 0 ? 0 : size_t(n));
    return out;
  }
};

TEST_F(Volume, ListsTheThreeDeviceFiles) {
  for (const char* f : {"CMD.CMD", "V-DRIVER.DMP", "DUMP.ROM"}) EXPECT_EQ(access(sim_.path(f).c_str(), F_OK), 0) << f;
  EXPECT_EQ(access(sim_.path("OTHER.TXT").c_str(), F_OK), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(Volume, RefusesWhatTheDeviceCannotDo) {
  Bytes s = sealed(0x10, 0x01);
  // A command batch always starts at the beginning of CMD.CMD.
  EXPECT_EQ(direct_write(sim_.path("CMD.CMD"), s.data(), s.size(), 512), -1);
  EXPECT_EQ(errno, EINVAL);
  // Opened without O_DIRECT, unlike direct_write, to try a piece of 3 bytes at offset 1, which is
  // neither a whole sector nor at the start.
  int fd = open(sim_.path("CMD.CMD").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pwrite(fd, s.data(), 3, 1), -1);
  EXPECT_EQ(errno, EINVAL);
  close(fd);
  EXPECT_EQ(open(sim_.path("DUMP.ROM").c_str(), O_WRONLY), -1);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(open(sim_.path("NEW.TXT").c_str(), O_WRONLY | O_CREAT, 0644), -1);
  EXPECT_EQ(errno, EACCES);
  // Past the end of V-DRIVER.DMP a read finds nothing.
  EXPECT_EQ(read("V-DRIVER.DMP", 0x8400, 1024).size(), 0u);
  // The file ends at 0x8400, so of the 4096 bytes asked for at 0x8000 only 0x400, or 1024, are
  // left.
  EXPECT_EQ(read("V-DRIVER.DMP", 0x8000, 4096).size(), 1024u);
  // The same sector is accepted at offset 0, which shows that the refusals above came from the
  // offset and left the volume usable.
  EXPECT_EQ(send(s), 512);
}

TEST_F(Volume, ABatchLargerThanOneKernelRequestRunsWhole) {
  // 2100 word writes in one write(); the kernel hands them over in 1 MiB pieces.
  constexpr int kSectors = 2100;
  // 2100 sectors of 512 bytes are 1,075,200 bytes, so the first 1 MiB holds 2048 sectors and 52
  // are left for the next piece.
  Bytes batch;
  Bytes expect = z64test::demo_save();
  for (int i = 0; i < kSectors; ++i) {
    uint32_t offset = uint32_t(i * 2) % 32768;
    // Each sector writes its own number to its own word: i = 300 puts 0x2C, 0x01 at offset 600. A
    // sector lost or run at the wrong address therefore shows in the comparison.
    Bytes s = sealed(0x10, 0x04, kSramBase + offset, {uint8_t(i), uint8_t(i >> 8)});
    batch.insert(batch.end(), s.begin(), s.end());
    expect[offset] = uint8_t(i), expect[offset + 1] = uint8_t(i >> 8);
  }
  ASSERT_EQ(send(batch), long(batch.size()));
  ASSERT_EQ(send(sealed(0x10, 0x02, kSramBase)), 512);
  // Compared inside EXPECT_TRUE so that a mismatch does not print both 32 KiB vectors.
  EXPECT_TRUE(read("DUMP.ROM", 0, 32768) == expect);
}

TEST_F(Volume, WriteDemoRomGivesTheServedImage) {
  Scratch files;
  std::string cmd = std::string(getenv("Z64_BIN") ? getenv("Z64_BIN") : ".") + "/z64sim --write-demo-rom " +
                    files.path("demo.z64") + " --write-demo-save " + files.path("demo.sav");
  ASSERT_EQ(system(cmd.c_str()), 0);
  Bytes rom = file_bytes(files.path("demo.z64"));
  EXPECT_EQ(rom, z64test::demo_rom());
  EXPECT_EQ(file_bytes(files.path("demo.sav")), z64test::demo_save());
  ASSERT_EQ(send(sealed(0x10, 0x01)), 512);
  // One 12 MiB read, as a dump does it, arrives whole and in order.
  EXPECT_TRUE(read("DUMP.ROM", 0, 12u << 20) == Bytes(rom.begin(), rom.begin() + (12u << 20)));
}

// --- options that need their own daemon ---

class VolumeOptions : public ::testing::Test {
 protected:
  // Only checks that a volume can be mounted. Each test calls mount() itself, after preparing the
  // files its arguments name.
  void SetUp() override { Z64_REQUIRE_SIM(); }
  void mount(const std::vector<std::string>& args) { ASSERT_TRUE(sim_.start(args)) << sim_.error(); }
  long send(const Bytes& batch) { return direct_write(sim_.path("CMD.CMD"), batch.data(), batch.size()); }
  Bytes read(const char* file, uint64_t offset, size_t length) {
    Bytes out(length);
    long n = direct_read(sim_.path(file), offset, out.data(), length);
    out.resize(n < 0 ? 0 : size_t(n));
    return out;
  }
  // Declared before sim_ because members are destroyed in reverse order: the daemon is stopped
  // first, and only then is the directory with its files removed.
  Scratch files;
  SimVolume sim_;
};

TEST_F(VolumeOptions, ByteSwappedRomIsServedInCartridgeOrder) {
  Bytes z64(4096);
  for (size_t i = 0; i < z64.size(); ++i) z64[i] = uint8_t(i * 13);
  // The first four bytes must be the N64 marker, since the byte order is recognised from them.
  // Swapped in pairs they become 37 80 40 12.
  z64[0] = 0x80, z64[1] = 0x37, z64[2] = 0x12, z64[3] = 0x40;
  Bytes v64 = z64;
  for (size_t i = 0; i < v64.size(); i += 2) std::swap(v64[i], v64[i + 1]);
  // The temporary stream closes at the end of this statement, so the whole image is in the file
  // before the daemon opens it.
  std::ofstream(files.path("cart.v64"), std::ios::binary).write(reinterpret_cast<char*>(v64.data()), v64.size());
  mount({"--rom", files.path("cart.v64")});
  ASSERT_EQ(send(sealed(0x10, 0x01)), 512);
  EXPECT_EQ(read("DUMP.ROM", 0, 4096), z64);
}

TEST_F(VolumeOptions, NoCartridgeGivesOpenBus) {
  mount({"--no-cart"});
  // With no cartridge, each 16-bit word reads as the low half of its own address: 0x10000100 gives
  // 01 00, and the next word, at 0x10000102, gives 01 02.
  ASSERT_EQ(send(sealed(0x10, 0x02, 0x10000100)), 512);
  Bytes b = read("DUMP.ROM", 0, 1024);
  ASSERT_EQ(b.size(), 1024u);
  EXPECT_EQ(b[0], 0x01);
  EXPECT_EQ(b[1], 0x00);
  EXPECT_EQ(b[2], 0x01);
  EXPECT_EQ(b[3], 0x02);
}

TEST_F(VolumeOptions, SaveWriteReachesTheFileBeforeTheCommandReturns) {
  std::string save = files.path("game.sav");
  mount({"--demo", "--save", save, "--serial", "A1B2C3D4E5F60718", "--version-label", "KRM_PCB02_FW777"});
  EXPECT_EQ(file_bytes(save), Bytes(32768, 0xFF));  // created erased
  ASSERT_EQ(send(sealed(0x10, 0x04, kSramBase + 6, {0xBE, 0xEF})), 512);
  Bytes expect(32768, 0xFF);
  expect[6] = 0xBE, expect[7] = 0xEF;
  // Read straight after the write command returns, with the daemon still running, so the bytes
  // cannot have come from a flush at exit.
  EXPECT_EQ(file_bytes(save), expect);
  ASSERT_EQ(send(sealed(0xF0, 0x04)), 512);
  Bytes answer = read("V-DRIVER.DMP", 0, 1024);
  // Only the first eight bytes are the serial number given above; the rest of the 1024-byte answer
  // is not compared.
  answer.resize(8);
  EXPECT_EQ(answer, (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18}));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(read("V-DRIVER.DMP", 0x2000, 1024).data())), "KRM_PCB02_FW777");
}

TEST_F(VolumeOptions, TraceRecordsSectorsReadsAndRejections) {
  std::string trace = files.path("trace.txt");
  mount({"--demo", "--trace", trace});
  Bytes bad = sealed(0x10, 0x02, 0x10000000);
  // Flipping the last byte spoils only the checksum, so the trace must still show the decoded
  // fields, with bad-crc.
  bad[511] ^= 0xFF;
  Bytes batch = sealed(0x10, 0x01);
  batch.insert(batch.end(), bad.begin(), bad.end());
  // The write reports both sectors as taken although the second is rejected; only the trace tells
  // them apart.
  ASSERT_EQ(send(batch), 1024);
  ASSERT_EQ(read("DUMP.ROM", 0, 2048).size(), 2048u);
  // A read below 1024 bytes, which the host never does, is served and reported.
  int fd = open(sim_.path("V-DRIVER.DMP").c_str(), O_RDONLY);
  char small[16];
  EXPECT_EQ(pread(fd, small, sizeof small, 0x8000), 16);
  close(fd);
  Bytes s = sealed(0x10, 0x01);
  // The result is not checked here, because the reject line in the trace is what this test looks
  // for.
  direct_write(sim_.path("CMD.CMD"), s.data(), s.size(), 1024);
  EXPECT_EQ(open(sim_.path("DUMP.ROM").c_str(), O_RDWR), -1);
  std::string t = file_text(trace);
  for (const char* line : {"cmd group=0x10 op=0x01 address=0x00000000 length=0 crc=ok\n",
                           "cmd group=0x10 op=0x02 address=0x10000000 length=0 crc=bad-crc\n",
                           "read file=DUMP.ROM offset=0 length=2048\n", "violation: read of 16 bytes, below 1024\n",
                           "reject: CMD.CMD write of 512 bytes at offset 1024 (EINVAL)\n",
                           "reject: open of DUMP.ROM for writing (EACCES)\n"})
    EXPECT_NE(t.find(line), std::string::npos) << line << "in:\n" << t;
}

TEST_F(VolumeOptions, FailAfterLetsEveryLaterAccessFailWithEio) {
  mount({"--demo", "--fail-after", "5000"});
  EXPECT_EQ(read("DUMP.ROM", 0, 4096).size(), 4096u);
  Bytes b(4096);
  // The limit counts bytes over several reads: 5000 minus the 4096 already served leaves 904, so
  // this read comes back short. The accesses after it fail, whichever file they use.
  EXPECT_EQ(direct_read(sim_.path("DUMP.ROM"), 0, b.data(), b.size()), 904);
  EXPECT_EQ(direct_read(sim_.path("DUMP.ROM"), 0, b.data(), b.size()), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(direct_read(sim_.path("V-DRIVER.DMP"), 0x8000, b.data(), 1024), -1);
  EXPECT_EQ(errno, EIO);
  Bytes s = sealed(0x10, 0x01);
  EXPECT_EQ(direct_write(sim_.path("CMD.CMD"), s.data(), s.size()), -1);
  EXPECT_EQ(errno, EIO);
}

// --- several processes ---

// Runs in a forked child: sets an address and reads it back n times; 0 when every read matched.
int hammer(const SimVolume& sim, uint32_t base, int n) {
  for (int i = 0; i < n; ++i) {
    // The step of 0x100 keeps the low address byte at zero. With 300 rounds the offset reaches
    // 0x12B00, so the two processes' address ranges never meet.
    uint32_t address = base + uint32_t(i) * 0x100;
    Bytes s = sealed(0x10, 0x02, address);
    Bytes got(1024);
    // Both processes share one read position, so a read may see the other's address;
    // what must hold is that every answer is whole and lies on the open bus.
    if (direct_write(sim.path("CMD.CMD"), s.data(), s.size()) != 512) return 1;
    if (direct_read(sim.path("DUMP.ROM"), 0, got.data(), got.size()) != 1024) return 2;
    // Neighbouring words must differ by 2 in the low byte alone: address low half 0x0500 gives 05
    // 00 05 02. The cast keeps the sum to 8 bits, since the addition is done in int. The return
    // codes 1 to 3 tell which step failed.
    if (got[0] != got[2] || uint8_t(got[1] + 2) != got[3]) return 3;
  }
  return 0;
}

TEST_F(VolumeOptions, TwoProcessesAtOnceNeitherCrashNorHang) {
  mount({"--no-cart"});
  pid_t a = fork();
  // The child leaves by _exit so that no destructors run in it; its copy of sim_ would otherwise
  // kill the daemon and unmount the volume for everyone.
  if (a == 0) _exit(hammer(sim_, 0x20000000, 300));
  pid_t b = fork();
  if (b == 0) _exit(hammer(sim_, 0x30000000, 300));
  EXPECT_EQ(reap(a), 0);
  EXPECT_EQ(reap(b), 0);
  // The exclusive lock the device link takes at open passes a busy volume over at once.
  int holder = open(sim_.path("V-DRIVER.DMP").c_str(), O_RDONLY);
  ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
  pid_t c = fork();
  if (c == 0) {
    // Opened anew, because flock belongs to the open file description. The inherited descriptor
    // shares the parent's lock, and locking through it would succeed.
    int fd = open(sim_.path("V-DRIVER.DMP").c_str(), O_RDONLY);
    _exit(flock(fd, LOCK_EX | LOCK_NB) == -1 && errno == EWOULDBLOCK ? 0 : 1);
  }
  EXPECT_EQ(reap(c), 0);
  close(holder);
  EXPECT_EQ(read("V-DRIVER.DMP", 0x8000, 1024).size(), 1024u);
}

TEST_F(VolumeOptions, UnmountDuringATransferEndsEveryone) {
  for (bool lazy : {false, true}) {
    SCOPED_TRACE(lazy ? "lazy unmount" : "SIGTERM");
    // Slow transfers, so the unmount lands in the middle of one.
    mount({"--demo", "--rate", "2000000"});
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    pid_t reader = fork();
    if (reader == 0) {
      Bytes b(65536);
      // Reads until the volume gives an error or nothing more, and reports once, after the first
      // successful read. That the loop ends at all is what the test needs.
      for (bool first = true; direct_read(sim_.path("DUMP.ROM"), 0, b.data(), b.size()) > 0; first = false)
        if (first && write(started[1], "r", 1) != 1) _exit(1);
      _exit(0);
    }
    // Leaves the parent without a write end, so if the reader dies early the poll below sees a
    // hang-up instead of waiting its full ten seconds.
    close(started[1]);
    // Unmount once the reader is under way.
    pollfd wait_for{started[0], POLLIN, 0};
    EXPECT_EQ(poll(&wait_for, 1, 10000), 1);
    close(started[0]);
    if (lazy) {
      std::string cmd = "fusermount3 -u -z " + sim_.volume();
      EXPECT_EQ(system(cmd.c_str()), 0);
    } else {
      kill(sim_.pid(), SIGTERM);
    }
    // Zero means the reader's last read returned; a reader stuck in the kernel would be killed at
    // the deadline and give -1.
    EXPECT_EQ(reap(reader), 0);
    // The daemon leaves once its volume is gone; stop() would have to kill it otherwise.
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The daemon must be collected here, because kill with signal 0 still succeeds on a zombie and
    // the check below would take it for running.
    while (waitpid(sim_.pid(), &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(kill(sim_.pid(), 0), -1) << "z64sim still running";
    // Clears this round's mount before the next one starts the same sim_ again.
    sim_.stop();
  }
}

}  // namespace
