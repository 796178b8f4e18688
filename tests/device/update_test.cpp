// The firmware update worker against a mounted z64sim: what it says, what it sends, and the
// state it leaves the device in.
#include "update_thread.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "firmware_package.h"
#include "sim_fixture.h"
#include "sys_cmd.h"
#include "usb.h"

namespace {
using Lines = std::vector<std::string>;
using Progress = std::vector<std::pair<int, int>>;

// Everything one run emitted, in order.
struct Outcome {
  Lines log;
  Progress progress;
  std::vector<int> errors;
  Lines events;  // "log", "progress" and "error" in emission order
};

// Shortens the worker's second for the test; the simulator's restart is set per test.
constexpr const char* kSecondMs = "10";

// The slots fill `run` from the worker's thread without a lock, which works because this thread
// touches it again only after wait() has joined the worker. The shortened second is set before the
// worker exists and removed after it has finished.
Outcome run_update() {
  setenv("Z64_UPDATE_SECOND_MS", kSecondMs, 1);
  UpdateThread worker;
  Outcome run;
  // Functor connections without a context object are direct: the slots run on the worker.
  QObject::connect(&worker, &UpdateThread::log, [&](const QString& s) {
    run.log.push_back(s.toStdString());
    run.events.push_back("log");
  });
  QObject::connect(&worker, &UpdateThread::set_progress, [&](int ile, int max) {
    run.progress.emplace_back(ile, max);
    run.events.push_back("progress");
  });
  QObject::connect(&worker, &UpdateThread::error, [&](int err) {
    run.errors.push_back(err);
    run.events.push_back("error");
  });
  worker.start();
  worker.wait();
  unsetenv("Z64_UPDATE_SECOND_MS");
  return run;
}

Lines countdown() {
  return {"Try reboot to bootloader please wait....", "System reboot, please wait 5 s....", "System reboot....4s",
          "System reboot....3s", "System reboot....2s", "System reboot....1s", "System reboot....0s"};
}

// Both ends count and the banks run downwards, as the worker writes them: bank_lines(20, 8) gives
// 13 lines.
Lines bank_lines(int from, int to) {
  Lines out;
  for (int n = from; n >= to; --n) out.push_back("Update success for bank: " + std::to_string(n));
  return out;
}

Lines concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Progress counts finished banks and ends with the pair (1, 1) on success and failure alike.
// steps(13) is (1, kFwBanks) to (13, kFwBanks), followed by (1, 1).
Progress steps(int count, bool final_step = true) {
  Progress out;
  for (int s = 1; s <= count; ++s) out.emplace_back(s, kFwBanks);
  if (final_step) out.emplace_back(1, 1);
  return out;
}

// What the boot device query answers: "BOOT" while the bootloader is chosen.
std::string boot_answer() {
  unsigned char answer[5] = {};
  return sys_get_bootdevice(answer, 4) ? reinterpret_cast<char*>(answer) : "";
}

std::string label_now() {
  unsigned char label[sys::kLabelSize + 1] = {};
  // A failed query reads as an empty label, so wait_for_label() keeps polling while the device is
  // restarting.
  if (!sys_get_internal_version(label, sys::kLabelSize)) return "";
  return reinterpret_cast<char*>(label);
}

// Polls the device's label until it reads as expected or the deadline passes (a restart).
std::string wait_for_label(const std::string& expected) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string now;
  while ((now = label_now()) != expected && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return now;
}

class Update : public z64test::SimFixture {
 protected:
  std::vector<std::string> sim_args() const override {
    // The test's own options go last, so SlowRestart's --restart-ms 60000 comes after the 20 given
    // here and has to override it.
    std::vector<std::string> args = {"--restart-ms", "20", "--trace", trace_path()};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  void SetUp() override {
    // The image is shared by the whole process. This copy lets TearDown() prove that a run left
    // the original untouched, on which later runs depend.
    stored.assign(new_fw_ver.image, new_fw_ver.image + kFwImageSize);
    z64test::SimFixture::SetUp();
    // The worker searches by itself; the test's own device calls need the volume found too.
    if (sim_.running()) {
      ASSERT_TRUE(usb_open_port("c:"));
    }
  }
  void TearDown() override {
    EXPECT_EQ(0, memcmp(stored.data(), new_fw_ver.image, kFwImageSize)) << "the stored image is unchanged";
    z64test::SimFixture::TearDown();
    unlink(trace_path().c_str());
  }
  std::string trace_path() const { return "/tmp/z64-update-trace-" + std::to_string(getpid()); }
  // Trace lines that begin with the prefix, in order.
  Lines trace(const std::string& prefix) const {
    Lines out;
    std::ifstream in(trace_path());
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }

  // Filled in the constructors of the derived fixtures, which run before googletest calls SetUp().
  std::vector<std::string> extra;
  std::vector<unsigned char> stored;
};

class FromOlderFirmware : public Update {
 protected:
  FromOlderFirmware() { extra = {"--version-label", "KRM_PCB02_FW302"}; }
};

TEST_F(FromOlderFirmware, RewritesEveryBankAndComesUpInTheNewFirmware) {
  Outcome run = run_update();
  EXPECT_EQ(run.log, concat({{"Current version is: KRM_PCB02_FW302"}, countdown(), {"Updating..."},
                             bank_lines(20, 0), {"Update firmware successful."}}));
  EXPECT_EQ(run.progress, steps(kFwBanks));
  // The error signal carries the result of a run, 1 for success and 0 for failure, so a good run
  // emits it too.
  EXPECT_EQ(run.errors, std::vector<int>{1});
  EXPECT_EQ(run.events.back(), "error");

  // Bank 0 is erased before the loop and written last.
  Lines erases = trace("sys erase");
  ASSERT_FALSE(erases.empty());
  EXPECT_EQ(erases.front(), "sys erase bank 0");
  Lines writes = trace("sys write");
  ASSERT_EQ(writes.size(), 3u * kFwBanks);
  // The length has to match the literal, or compare() never returns 0: 30 characters reach into
  // the word after the address, the 26 of the next check end with the address. 0x08009000 belongs
  // to bank 20, the first one written.
  EXPECT_EQ(writes.back().compare(0, 30, "sys write crypt 0x080043B0 cou"), 0) << writes.back();
  EXPECT_EQ(writes.front().compare(0, 26, "sys write crypt 0x08009000"), 0) << writes.front();

  // The wait comes first because the device restarts after the update. boot_answer() asks only
  // once, and a query that fails gives an empty string, which would pass the check against "BOOT"
  // as well.
  EXPECT_EQ(wait_for_label("KRM_PCB02_FW303"), "KRM_PCB02_FW303");
  EXPECT_NE(boot_answer(), "BOOT") << "the normal firmware is chosen again";
}

class UpToDate : public Update, public ::testing::WithParamInterface<const char*> {
 protected:
  UpToDate() { extra = {"--version-label", GetParam()}; }
};

TEST_P(UpToDate, SendsNothing) {
  Outcome run = run_update();
  EXPECT_EQ(run.log, (Lines{std::string("Current version is: ") + GetParam(),
                            "Firmware is the latest version,\nDo not need update firmware."}));
  EXPECT_EQ(run.progress, (Progress{{1, 1}}));
  EXPECT_EQ(run.errors, std::vector<int>{1});
  // The label was read and logged, yet no command was traced: reading it takes none.
  EXPECT_TRUE(trace("cmd").empty());
}

// One label equals the version the package installs and one is newer, so neither a repeat nor a
// downgrade is carried out.
INSTANTIATE_TEST_SUITE_P(Labels, UpToDate, ::testing::Values("KRM_PCB02_FW303", "KRM_PCB02_FW304"));

class InBootloader : public Update {
 protected:
  InBootloader() { extra = {"--bootloader"}; }
};

// The flash already holds the package's firmware: only bank 0, erased first, is rewritten.
TEST_F(InBootloader, StartsAtTheSerialQuery) {
  EXPECT_EQ(label_now(), "BOOT_KR2M310_SIM");
  Outcome run = run_update();
  EXPECT_EQ(run.log, (Lines{"Current version is: BOOT_KR2M310_SIM", "Updating...", "Update success for bank: 0",
                            "Update firmware successful."}));
  // A bank that verifies and logs nothing still counts as a step, hence one bank line but kFwBanks
  // steps.
  EXPECT_EQ(run.progress, steps(kFwBanks));
  EXPECT_EQ(run.errors, std::vector<int>{1});
  Lines commands = trace("cmd");
  ASSERT_FALSE(commands.empty());
  // The trace covers the simulator's whole run, so the front line proves that no command, such as
  // one to switch to the bootloader, came before the serial query.
  EXPECT_EQ(commands.front().compare(0, 23, "cmd group=0xF0 op=0x04 "), 0) << commands.front();
  EXPECT_EQ(wait_for_label("KRM_PCB02_FW303"), "KRM_PCB02_FW303");
}

TEST_F(InBootloader, EnterBootloaderSendsASingleQuery) {
  EXPECT_TRUE(sys_enter_bootloader());
  EXPECT_EQ(trace("cmd").size(), 1u);
}

class WornBank : public Update {
 protected:
  WornBank() { extra = {"--version-label", "KRM_PCB02_FW302", "--fail-bank", "7"}; }
};

TEST_F(WornBank, FailsAtTheBankAndStaysInTheBootloader) {
  Lines failure = {"Error Write Firmware: 7", "Upgrade firmware failed!"};
  Outcome run = run_update();
  EXPECT_EQ(run.log, concat({{"Current version is: KRM_PCB02_FW302"}, countdown(), {"Updating..."},
                             bank_lines(20, 8), failure}));
  // Banks 20 down to 8 are 13 finished steps; bank 7 fails before it counts.
  EXPECT_EQ(run.progress, steps(13));
  EXPECT_EQ(run.errors, std::vector<int>{0});
  EXPECT_EQ(boot_answer(), "BOOT") << "the bootloader stays chosen";
  // Bank 0 erased, banks 20 down to the worn one rewritten, banks 1 to 6 untouched.
  Lines erased = {"sys erase bank 0"};
  // Bank 7 is in the list because its erase is traced before the bank fails. The exact match, 15
  // entries with bank 0, also shows that it is not erased a second time.
  for (int n = 20; n >= 7; --n) erased.push_back("sys erase bank " + std::to_string(n));
  EXPECT_EQ(trace("sys erase"), erased);
  EXPECT_EQ(label_now(), "BOOT_KR2M310_SIM");

  // A second run finds the bootloader; the banks already written verify and say nothing.
  run = run_update();
  EXPECT_EQ(run.log, concat({{"Current version is: BOOT_KR2M310_SIM", "Updating..."}, failure}));
  EXPECT_EQ(run.progress, steps(13));
  EXPECT_EQ(run.errors, std::vector<int>{0});
}

class SlowRestart : public Update {
 protected:
  // The worker's second lasts 10 ms here, so its countdown and ten checks are over long before a
  // restart of 60 s ends.
  SlowRestart() { extra = {"--version-label", "KRM_PCB02_FW302", "--restart-ms", "60000"}; }
};

TEST_F(SlowRestart, TimesOutAfterTenChecks) {
  Outcome run = run_update();
  Lines expected = concat({{"Current version is: KRM_PCB02_FW302"}, countdown()});
  for (int i = 0; i < 10; ++i) expected.push_back("Not in bootloader,try once again....");
  expected.push_back("Time out.");
  EXPECT_EQ(run.log, expected);
  EXPECT_EQ(run.progress, (Progress{{1, 1}}));
  EXPECT_EQ(run.errors, std::vector<int>{0});
}

// Gives the device a serial number and then hides it from the worker. The older version label
// makes the flash differ from the package; with --bootloader alone bank 20 would verify and never
// be sent, as in InBootloader.
class UnreadableSerial : public Update {
 protected:
  UnreadableSerial() {
    extra = {"--bootloader", "--version-label", "KRM_PCB02_FW302", "--serial", "0102030405060708",
             "--serial-unreadable"};
  }
};

TEST_F(UnreadableSerial, SendsTheImageAsStored) {
  Outcome run = run_update();
  // The device undoes its own serial number, so the image it gets does not verify.
  EXPECT_EQ(run.log, (Lines{"Current version is: BOOT_KR2M310_SIM", "Updating...", "Error Write Firmware: 20",
                            "Upgrade firmware failed!"}));
  Lines writes = trace("sys write crypt 0x08009000");
  ASSERT_EQ(writes.size(), 1u);
  // Eight bytes as two hex digits each, plus the terminating zero, make 17. They are the start of
  // bank 20 as stored, and finding them in the trace shows that they were sent unchanged.
  char first[17];
  const unsigned char* b = new_fw_ver.image + 20 * kFwBankSize;
  snprintf(first, sizeof first, "%02X%02X%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
  EXPECT_NE(writes[0].find(std::string("data=") + first), std::string::npos) << writes[0];
}

class OtherDevice : public Update {
 protected:
  OtherDevice() { extra = {"--version-label", "Z64SIM OTHER"}; }
};

TEST_F(OtherDevice, IsNotSupported) {
  Outcome run = run_update();
  EXPECT_EQ(run.log, (Lines{"Current version is: Z64SIM OTHER", "Not support this device: Z64SIM OTHER"}));
  EXPECT_EQ(run.progress, (Progress{{1, 1}}));
  EXPECT_EQ(run.errors, std::vector<int>{0});
  EXPECT_TRUE(trace("cmd").empty());
}

// Uses no fixture and so no simulator. An empty directory as mount root makes the search fail even
// where a real device is mounted. mkdtemp() writes the final name into `root` itself.
TEST(UpdateWithoutDevice, SaysSoAndFails) {
  char root[] = "/tmp/z64-noneXXXXXX";
  ASSERT_TRUE(mkdtemp(root));
  setenv("Z64_MOUNT_ROOT", root, 1);
  Outcome run = run_update();
  unsetenv("Z64_MOUNT_ROOT");
  rmdir(root);
  EXPECT_EQ(run.log, Lines{"Can not found device Driver."});
  EXPECT_EQ(run.progress, (Progress{{1, 1}}));
  EXPECT_EQ(run.errors, std::vector<int>{0});
}
}  // namespace
