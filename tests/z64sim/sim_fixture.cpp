/*
 * Runs the simulator as a child process, mounts its volume under a new temporary directory and
 * gives tests uncached access to the files. start() makes the directories, forks the daemon,
 * points Z64_MOUNT_ROOT at the new root and polls the identity block until a read returns data.
 * stop() ends the process, detaches a mount that is left over and removes the directories. Two
 * members carry the state between them: pid_ above zero means a child still to be reaped, and a
 * non-empty root_ means directories still to be removed.
 */
#include "sim_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "cartridge.h"

namespace z64test {

namespace {
using Clock = std::chrono::steady_clock;
constexpr auto kStartDeadline = std::chrono::seconds(15);
constexpr auto kStopDeadline = std::chrono::seconds(5);
constexpr auto kPollStep = std::chrono::milliseconds(5);
// The identity block that marks the volume as the dumper.
constexpr uint64_t kIdentityAt = 0x8000;
constexpr size_t kBlock = 1024;

std::string sim_binary() {
  // An empty Z64_BIN counts as unset and falls back to the built-in directory.
  const char* bin = getenv("Z64_BIN");
  return std::string(bin && *bin ? bin : Z64_DEFAULT_BIN) + "/z64sim";
}

bool executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

bool find_in_path(const char* name) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  // Splits PATH at the colons. Without a further colon, end is set to the size of the string, so
  // at becomes size + 1 and the loop stops after the last entry.
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (executable(dirs.substr(at, end - at) + "/" + name)) return true;
    at = end + 1;
  }
  return false;
}

// Waits for the child with a deadline; true once it is reaped.
bool reap(pid_t pid, Clock::duration deadline) {
  auto until = Clock::now() + deadline;
  while (true) {
    pid_t r = waitpid(pid, nullptr, WNOHANG);
    // ECHILD means there is no such child to wait for, so it counts as reaped instead of running
    // into the deadline.
    if (r == pid || (r < 0 && errno == ECHILD)) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

void* aligned_block(size_t length) {
  void* p = nullptr;
  // O_DIRECT needs an aligned buffer. A length of zero still allocates 512 bytes, so null means
  // only that the allocation failed. The caller releases the block with free().
  return posix_memalign(&p, 4096, length ? length : 512) == 0 ? p : nullptr;
}
}  // namespace

bool ci() {
  const char* v = getenv("CI");
  return v && strcmp(v, "true") == 0;
}

std::string SimVolume::unavailable() {
  if (access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse is missing or not accessible";
  if (!find_in_path("fusermount3")) return "fusermount3 is not installed (package fuse3)";
  if (!executable(sim_binary())) return sim_binary() + " is not built";
  return "";
}

bool SimVolume::start(const std::vector<std::string>& args, const std::string& name) {
  // Ends an earlier run first, so one object can be started again without leaking a daemon or a
  // mount.
  stop();
  error_.clear();
  char root[] = "/tmp/zsXXXXXX";
  if (!mkdtemp(root)) {
    error_ = std::string("mkdtemp: ") + strerror(errno);
    return false;
  }
  root_ = root;
  name_ = name;
  if (mkdir(volume().c_str(), 0755) != 0) {
    error_ = std::string("mkdir: ") + strerror(errno);
    stop();
    return false;
  }
  std::vector<std::string> argv = {sim_binary(), "-f"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back(volume());
  // Taken before the fork so the child can compare. If the parent died before prctl took effect,
  // no signal would come; getppid() then differs and the child exits.
  pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    // The daemon follows the test process when it dies; auto_unmount then removes the mount.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(&a[0]);
    cargv.push_back(nullptr);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  if (pid_ < 0) {
    error_ = std::string("fork: ") + strerror(errno);
    stop();
    return false;
  }
  const char* old = getenv("Z64_MOUNT_ROOT");
  // Remembers whether the variable was set at all, since an empty value and an unset one are
  // restored differently.
  had_root_ = old != nullptr;
  saved_root_ = old ? old : "";
  setenv("Z64_MOUNT_ROOT", root_.c_str(), 1);
  if (!wait_until_answering()) {
    std::string why = error_;
    stop();
    error_ = why;
    return false;
  }
  return true;
}

bool SimVolume::wait_until_answering() {
  std::string identity = path("V-DRIVER.DMP");
  auto until = Clock::now() + kStartDeadline;
  std::vector<uint8_t> block(kBlock);
  while (true) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has reaped the child, so its number may be reused. Clearing pid_ keeps stop() from
      // signalling another process.
      pid_ = -1;
      error_ = "z64sim exited before its volume answered (status " + std::to_string(status) + ")";
      return false;
    }
    if (direct_read(identity, kIdentityAt, block.data(), block.size()) > 0) return true;
    if (Clock::now() >= until) {
      error_ = "z64sim volume did not answer within the deadline";
      return false;
    }
    std::this_thread::sleep_for(kPollStep);
  }
}

bool SimVolume::mounted() const {
  std::ifstream mounts("/proc/self/mounts");
  std::string device, dir, rest;
  // Takes the first two fields of each line, device and directory, and lets getline drop the rest.
  while (mounts >> device >> dir && std::getline(mounts, rest))
    if (dir == volume()) return true;
  return false;
}

void SimVolume::stop() {
  if (pid_ > 0) {
    // SIGTERM makes the daemon unmount and exit; SIGKILL is the fallback.
    kill(pid_, SIGTERM);
    if (!reap(pid_, kStopDeadline)) {
      kill(pid_, SIGKILL);
      reap(pid_, kStopDeadline);
    }
    pid_ = -1;
  }
  if (root_.empty()) return;
  if (mounted()) {
    std::string cmd = "fusermount3 -u -z '" + volume() + "' 2>/dev/null";
    // Both ways detach lazily, so files that are still open do not block the unmount.
    if (system(cmd.c_str()) != 0) umount2(volume().c_str(), MNT_DETACH);
  }
  // rmdir removes only empty directories, so a volume that is still mounted does not lose its
  // contents here.
  rmdir(volume().c_str());
  rmdir(root_.c_str());
  root_.clear();
  if (had_root_)
    setenv("Z64_MOUNT_ROOT", saved_root_.c_str(), 1);
  else
    unsetenv("Z64_MOUNT_ROOT");
  had_root_ = false;
}

void SimFixture::SetUp() {
  Z64_REQUIRE_SIM();
  ASSERT_TRUE(sim_.start(sim_args(), volume_name())) << sim_.error();
}

std::vector<uint8_t> demo_rom() { return z64sim::demo_rom(); }
std::vector<uint8_t> demo_save() { return z64sim::demo_save(); }

long direct_read(const std::string& path, uint64_t offset, uint8_t* out, size_t length) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC);
  if (fd < 0) return -1;
  void* buf = aligned_block(length);
  long n = buf ? long(pread(fd, buf, length, off_t(offset))) : -1;
  // free() and close() may change errno, so the value from the read is kept and put back for the
  // caller.
  int saved = errno;
  if (n > 0) memcpy(out, buf, size_t(n));
  free(buf);
  close(fd);
  errno = saved;
  return n;
}

long direct_write(const std::string& path, const uint8_t* data, size_t length, uint64_t offset) {
  // Only a write at offset 0 truncates, as it starts a new batch; one at a later offset continues
  // the file and must keep what is there.
  int fd = open(path.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC | (offset == 0 ? O_TRUNC : 0));
  if (fd < 0) return -1;
  void* buf = aligned_block(length);
  long n = -1;
  if (buf) {
    memcpy(buf, data, length);
    n = long(pwrite(fd, buf, length, off_t(offset)));
  }
  int saved = errno;
  free(buf);
  close(fd);
  errno = saved;
  return n;
}

}  // namespace z64test
