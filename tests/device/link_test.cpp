// The device link against plain directories under a temporary mount root.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>

#include "crc16.h"
#include "discovery.h"
#include "sector.h"
#include "temp_root.h"
#include "usb.h"

namespace {
// Cuts at the terminator but never looks beyond size, so a getter that fills its whole buffer
// cannot make the test read past it.
std::string text(const char* s, size_t size = 20) { return std::string(s, strnlen(s, size)); }

std::string label() {
  char out[20];
  usb_get_label(out);
  return text(out);
}
std::string version() {
  char out[20];
  usb_get_version(out);
  return text(out);
}
// A path can be far longer than the 20 bytes the other getters are given, so the full buffer size
// is the bound here.
std::string driver() {
  char out[kPathSize];
  usb_get_driver(out);
  return text(out, sizeof out);
}
}  // namespace

TEST(Discovery, FindsNothingWithoutADevice) {
  {
    TempRoot root;
    // Points the search at a directory that does not exist, which must end as quietly as an empty
    // one.
    setenv("Z64_MOUNT_ROOT", (root.path() + "/missing").c_str(), 1);
    EXPECT_FALSE(usb_open_port("c:"));
  }
  TempRoot root;
  EXPECT_FALSE(usb_open_port("c:"));  // empty
  root.add_volume(".hi");
  root.add_volume(".Z");
  EXPECT_FALSE(usb_open_port("c:"));  // dot entries only
  std::filesystem::create_directories(root.path() + "/USB");
  std::filesystem::create_directories(root.path() + "/USB-STICK");
  EXPECT_FALSE(usb_open_port("c:"));  // volumes without the identity file
  EXPECT_TRUE(usb_get_unusable().empty());  // are no dumper, so nothing to say about them
}

TEST(Discovery, ShortNamesAreTheirOwnLabel) {
  for (std::string name : {"Z", "Z6", "Z64"}) {
    TempRoot root;
    root.add_volume(name, "FW-" + name);
    ASSERT_TRUE(usb_open_port("c:")) << name;
    EXPECT_EQ(label(), name);
    EXPECT_EQ(driver(), root.path() + "/" + name);
    EXPECT_EQ(version(), "FW-" + name);
  }
}

// A name over three characters is cut to its first three before the identity file is looked for:
// DUMPER leads to DUM. The search does not fall back to the full name, even though the file is
// there.
TEST(Discovery, LongNameIsTriedUnderItsPrefix) {
  TempRoot root;
  root.add_volume("DUMPER");
  EXPECT_FALSE(usb_open_port("c:"));  // looks for DUM/V-DRIVER.DMP, which is not there
  EXPECT_EQ(usb_get_unusable(),
            std::vector<std::string>{root.path() + "/DUMPER: the name is longer than three characters; "
                                                   "the dumper's volume is looked for under " + root.path() + "/DUM"});
  root.add_volume("DUM", "PREFIX");
  // DUMPER and DUM now both lead to DUM, so the result does not depend on which entry the
  // directory lists first. The version text shows whose file was read.
  ASSERT_TRUE(usb_open_port("c:"));
  EXPECT_EQ(label(), "DUM");
  EXPECT_EQ(version(), "PREFIX");
}

TEST(Discovery, IdentityBlockMustHoldAByte) {
  TempRoot root;
  root.add_volume("A", "X", kIdentityOffset);  // ends exactly where the block begins
  EXPECT_FALSE(usb_open_port("c:"));
  EXPECT_EQ(usb_get_unusable(), std::vector<std::string>{root.path() + "/A: V-DRIVER.DMP ends before its identity block"});
  // One byte past the offset is enough: a short read of the identity block is accepted, an empty
  // one is not.
  root.add_volume("A", "X", kIdentityOffset + 1);
  EXPECT_TRUE(usb_open_port("c:"));
}

// The text on the volume has 20 characters and the getter hands out the first 16, which leaves
// room for the terminator in a 20-byte buffer.
TEST(Discovery, FirmwareTextIsSixteenBytesAtMost) {
  TempRoot root;
  root.add_volume("Z64", "0123456789ABCDEFGHIJ");
  ASSERT_TRUE(usb_open_port("c:"));
  EXPECT_EQ(version(), "0123456789ABCDEF");
}

TEST(Discovery, LockedVolumeIsPassedOver) {
  TempRoot root;
  root.add_volume("Z64");
  int fd = open(root.file("Z64", "V-DRIVER.DMP").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // A flock belongs to the open file description, not to the process, so this lock stands against
  // the search's own open of the file although both run in one program. Closing fd releases it.
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(usb_open_port("c:"));
  EXPECT_EQ(usb_get_unusable(), std::vector<std::string>{root.path() + "/Z64: V-DRIVER.DMP is in use by another program"});
  close(fd);
  EXPECT_TRUE(usb_open_port("c:"));
  // Each search starts its notes afresh; the one about the lock must not outlive the search that
  // made it.
  EXPECT_TRUE(usb_get_unusable().empty());
}

// Driver path and version are kept between searches and replaced only by a successful one. A
// caller must therefore go by the result of usb_open_port, since the getters still answer after a
// failure.
TEST(Discovery, FailedSearchKeepsTheLastSuccess) {
  std::string found;
  {
    TempRoot root;
    root.add_volume("Z64", "FIRST");
    ASSERT_TRUE(usb_open_port("c:"));
    found = driver();
  }
  TempRoot root;
  root.add_volume("B");
  // The volume directory stays and only its identity file goes, so the second search does meet an
  // entry and turns it down.
  std::filesystem::remove(root.file("B", "V-DRIVER.DMP"));
  EXPECT_FALSE(usb_open_port("c:"));
  EXPECT_EQ(driver(), found);
  EXPECT_EQ(version(), "FIRST");
}

TEST(Discovery, VolumePathMayBeLong) {
  // A desktop's mount root with a long user name, far beyond "/Volumes/".
  TempRoot root;
  std::string deep = root.path() + "/run/media/a-user-name-well-beyond-eight-characters/";
  std::filesystem::create_directories(deep + "Z64");
  // Set after TempRoot is built, so that this deeper directory is the mount root searched. It
  // already ends in a slash, and the path expected below has just that one.
  setenv("Z64_MOUNT_ROOT", deep.c_str(), 1);
  root.add_volume("run/media/a-user-name-well-beyond-eight-characters/Z64", "DEEP");
  ASSERT_TRUE(usb_open_port("c:"));
  EXPECT_EQ(driver(), deep + "Z64");
  EXPECT_EQ(label(), "Z64");
  EXPECT_EQ(version(), "DEEP");
  unsigned char s[sector::kSize] = {};
  EXPECT_EQ(send_cmd(s, sizeof s), sector::kSize);  // the device files are reached under it
  EXPECT_EQ(root.read("run/media/a-user-name-well-beyond-eight-characters/Z64", "CMD.CMD").size(), sector::kSize);
}

TEST(Discovery, MountRootsInOrder) {
  using Roots = std::vector<std::string>;
  // Without the variable and without /Volumes/, the user's own directories come before the shared
  // /media/. With an empty user name only /media/ remains, as the other two would have no name to
  // end in.
  struct Case {
    const char* env;
    bool have_volumes;
    std::string user;
    Roots roots;
  } cases[] = {
      {"/mnt/dumper", true, "ann", {"/mnt/dumper/"}},  // the variable wins, with its slash added
      {"/mnt/dumper/", false, "ann", {"/mnt/dumper/"}},
      {"", true, "ann", {"/Volumes/"}},  // set but empty counts as unset
      {nullptr, true, "ann", {"/Volumes/"}},
      {nullptr, false, "a-long-user-name", {"/run/media/a-long-user-name/", "/media/a-long-user-name/", "/media/"}},
      {nullptr, false, "", {"/media/"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mount_roots_for(c.env, c.have_volumes, c.user), c.roots) << (c.env ? c.env : "unset") << " " << c.user;
}

// Discovery as a user who may not read what root may; the volume's notes, one per line.
static std::string unusable_without_privileges() {
  auto notes = [] {
    EXPECT_FALSE(usb_open_port("c:"));
    std::string text;
    for (const std::string& line : usb_get_unusable()) text += line + "\n";
    return text;
  };
  if (geteuid() != 0) return notes();
  int out[2];
  if (pipe(out) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    const gid_t nobody = 65534;
    if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
    std::string text = notes();
    _exit(write(out[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
  }
  close(out[1]);
  std::string text;
  char chunk[256];
  for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "child failed";
}

TEST(Discovery, UnreadableVolumeIsNamedWithItsCause) {
  TempRoot root;
  root.add_volume("Z64");
  // The child runs as another user and must be able to enter the root; otherwise the search would
  // stop there and not at the volume under test.
  std::filesystem::permissions(root.path(), std::filesystem::perms(0755));
  std::filesystem::permissions(root.file("Z64", "V-DRIVER.DMP"), std::filesystem::perms(0));
  EXPECT_EQ(unusable_without_privileges(), root.path() + "/Z64: no permission to read V-DRIVER.DMP (Permission denied)\n");
  std::filesystem::permissions(root.path() + "/Z64", std::filesystem::perms(0700));
  EXPECT_EQ(unusable_without_privileges(), root.path() + "/Z64: no permission to open the volume (Permission denied)\n");
}

// A null destination is passed over, and the identity strings stay as they are for the next caller.
TEST(Discovery, GettersIgnoreNull) {
  TempRoot root;
  root.add_volume("Z64");
  ASSERT_TRUE(usb_open_port("c:"));
  usb_get_driver(nullptr);
  usb_get_version(nullptr);
  usb_get_label(nullptr);
  EXPECT_EQ(driver(), root.path() + "/Z64");
}

class Channel : public ::testing::Test {
 protected:
  void SetUp() override {
    root.add_volume("Z64");
    // The channel functions work on the volume found last, so each test opens its own. A fatal
    // failure here keeps the test body from running.
    ASSERT_TRUE(usb_open_port("c:"));
  }
  TempRoot root;
};

TEST_F(Channel, ZeroSectorIsSealed) {
  unsigned char s[sector::kSize] = {};
  EXPECT_EQ(send_cmd(s, sizeof s), sector::kSize);
  auto written = root.read("Z64", "CMD.CMD");
  ASSERT_EQ(written.size(), sector::kSize);
  // Sealing puts the marker 'Z' (0x5A) into byte 0 and then the CRC of the first 510 bytes, high
  // byte first, into the last two: 0x0ACA for an otherwise zero sector.
  EXPECT_EQ(written[0], 0x5A);
  EXPECT_EQ(written[510], 0x0A);
  EXPECT_EQ(written[511], 0xCA);
  EXPECT_EQ(memcmp(written.data(), s, sizeof s), 0);  // sealed in the caller's buffer too
}

TEST_F(Channel, BatchIsSealedSectorBySector) {
  std::vector<unsigned char> batch(3 * sector::kSize, 0);
  // A different group byte in each sector makes the CRCs differ, so one CRC copied to all three
  // would be noticed.
  for (unsigned i = 0; i < 3; ++i) batch[i * sector::kSize + sector::kGroup] = uint8_t(0x10 + i);
  ASSERT_EQ(send_cmd(batch.data(), unsigned(batch.size())), 1536u);
  auto written = root.read("Z64", "CMD.CMD");
  ASSERT_EQ(written.size(), 1536u);
  for (unsigned i = 0; i < 3; ++i) {
    unsigned char* s = written.data() + i * sector::kSize;
    EXPECT_EQ(s[0], 'Z');
    // The whole sector is passed, yet the stored CRC does not enter the sum, because
    // generate_crc16 leaves out the last two bytes.
    uint16_t crc = generate_crc16(s, sector::kSize);
    EXPECT_EQ(s[510], crc >> 8);
    EXPECT_EQ(s[511], crc & 0xFF);
  }
  EXPECT_NE(memcmp(written.data() + 510, written.data() + 512 + 510, 2), 0);
}

TEST_F(Channel, EmptyBatchWritesAnEmptyFile) {
  // Old content first, so that the empty file shows the write cut it off and did not just skip the
  // call.
  root.write("Z64", "CMD.CMD", std::vector<char>(10, 'x'));
  EXPECT_EQ(send_cmd(nullptr, 0), 0u);
  EXPECT_TRUE(root.read("Z64", "CMD.CMD").empty());
}

// The raw write leaves marker and CRC to the caller: the zero sector arrives as zeros, where
// send_cmd would have changed three bytes.
TEST_F(Channel, WriteCmdDoesNotSeal) {
  unsigned char s[sector::kSize] = {};
  EXPECT_EQ(write_cmd(s, sizeof s), sector::kSize);
  EXPECT_EQ(root.read("Z64", "CMD.CMD"), std::vector<unsigned char>(sector::kSize, 0));
}

TEST_F(Channel, ShortReadsGoThroughTheScratchBuffer) {
  std::vector<char> answer(4096);
  for (size_t i = 0; i < answer.size(); ++i) answer[i] = char(i * 7);
  root.write("Z64", "DUMP.ROM", answer);

  unsigned char two[2] = {};
  EXPECT_EQ(usb_read_rom(0, two, 2), 2u);  // what was asked, out of a 1024-byte read
  EXPECT_EQ(two[1], 7);
  EXPECT_EQ(g_read_scratch[1023], uint8_t(1023 * 7));

  // Near the end of the file the 1024-byte read comes up short, still holding the bytes asked.
  EXPECT_EQ(usb_read_rom(3584, two, 2), 2u);
  EXPECT_EQ(two[0], uint8_t(3584 * 7));
  unsigned char tail[600] = {};
  EXPECT_EQ(usb_read_rom(3584, tail, sizeof tail), 512u);

  // Large reads land straight in the destination, at any offset and length.
  std::vector<unsigned char> big(1500);
  EXPECT_EQ(usb_read_rom(3, big.data(), unsigned(big.size())), 1500u);
  for (size_t i = 0; i < big.size(); ++i) ASSERT_EQ(big[i], uint8_t((i + 3) * 7)) << i;
}

// A failed short read returns 0 but still copies what the scratch buffer holds from the read
// before. The destination says nothing about success; callers must check the count first.
TEST_F(Channel, FailedShortReadCopiesStaleScratchBytes) {
  unsigned char two[2] = {};
  ASSERT_GT(usb_read_dmp(kIdentityOffset, two, 2), 0u);
  EXPECT_EQ(two[0], 'T');  // "TEST FIRMWARE"
  std::filesystem::remove(root.file("Z64", "V-DRIVER.DMP"));
  unsigned char again[2] = {};
  EXPECT_EQ(usb_read_dmp(kIdentityOffset, again, 2), 0u);
  EXPECT_EQ(again[0], 'T');
  EXPECT_EQ(again[1], 'E');
}

// With the directory gone, opening the files fails and each call reports it as a count of 0, the
// short read through the scratch buffer included.
TEST_F(Channel, VanishedVolumeFailsQuietly) {
  std::filesystem::remove_all(root.path() + "/Z64");
  unsigned char s[sector::kSize] = {};
  std::vector<unsigned char> big(2048);
  EXPECT_EQ(send_cmd(s, sizeof s), 0u);
  EXPECT_EQ(usb_read_rom(0, big.data(), 2048), 0u);
  EXPECT_EQ(usb_read_dmp(0, big.data(), 16), 0u);
}
