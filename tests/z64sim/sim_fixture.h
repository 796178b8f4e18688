// Mounting z64sim for tests: a temporary mount root with one simulated dumper volume under it.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

// One running z64sim, mounted at ROOT/NAME under a fresh temporary ROOT. While it runs,
// Z64_MOUNT_ROOT names ROOT, so the device link searches there. stop() (also run by the
// destructor) kills the daemon, unmounts and removes the directories, each step tolerant of failure.
class SimVolume {
 public:
  SimVolume() = default;
  ~SimVolume() { stop(); }
  SimVolume(const SimVolume&) = delete;
  SimVolume& operator=(const SimVolume&) = delete;

  // Why no volume can be mounted here (no /dev/fuse, no fusermount3, no z64sim), or "".
  static std::string unavailable();
  // Starts build/bin/z64sim (from $Z64_BIN) with the extra arguments and waits until the
  // volume answers; false with the reason when the daemon died or the deadline passed.
  bool start(const std::vector<std::string>& args, const std::string& name = "Z64");
  void stop();

  bool running() const { return pid_ > 0; }
  const std::string& root() const { return root_; }        // the mount root, ending without "/"
  std::string volume() const { return root_ + "/" + name_; }
  std::string path(const std::string& file) const { return volume() + "/" + file; }
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }

 private:
  bool wait_until_answering();
  bool mounted() const;

  std::string root_, name_, error_, saved_root_;
  bool had_root_ = false;
  pid_t pid_ = -1;
};

// Skips the current test (or fails it when CI=true) when no volume can be mounted here.
#define Z64_REQUIRE_SIM()                                                               \
  do {                                                                                  \
    std::string why_ = ::z64test::SimVolume::unavailable();                             \
    if (!why_.empty()) {                                                                \
      if (::z64test::ci()) FAIL() << "z64sim cannot run under CI=true: " << why_;       \
      GTEST_SKIP() << "z64sim volume unavailable: " << why_;                            \
    }                                                                                   \
  } while (0)

bool ci();

// A test whose volume is mounted before it runs. Override sim_args() or volume_name() to
// change the daemon's arguments; the default is the demo cartridge under "Z64".
class SimFixture : public ::testing::Test {
 protected:
  virtual std::vector<std::string> sim_args() const { return {"--demo"}; }
  virtual std::string volume_name() const { return "Z64"; }
  void SetUp() override;
  void TearDown() override { sim_.stop(); }

  SimVolume sim_;
};

// The demo cartridge's bytes, the same the daemon serves for --demo.
std::vector<uint8_t> demo_rom();
std::vector<uint8_t> demo_save();

// Uncached reads and writes of a volume file, as the device link does them (O_DIRECT,
// aligned buffer); -1 on failure with errno set.
long direct_read(const std::string& path, uint64_t offset, uint8_t* out, size_t length);
long direct_write(const std::string& path, const uint8_t* data, size_t length, uint64_t offset = 0);

}  // namespace z64test
