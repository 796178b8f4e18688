/*
 * Builds a throwaway device volume under /tmp, points the device link at it through
 * Z64_MOUNT_ROOT, and turns the bytes written to CMD.CMD back into checked sectors. SetUp creates
 * the files and opens the reading end of the pipe before it opens the port; TearDown undoes it
 * all. Tests collect commands through the pipe with sectors(), or call cmd_as_file() first and
 * then read a plain file with last_batch(). Both routes end in split_sectors.
 */
#include "device_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "crc16.h"
#include "sector.h"
#include "usb.h"

namespace {
void write_file(const std::string& path, const Bytes& data) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data.data()), data.size());
}

// V-DRIVER.DMP: the answer area at 0, the identity block at 0x8000.
Bytes driver_file(const Bytes& answer) {
  // The answer must end before kIdentityOffset, because the version text is copied in after it and
  // would overwrite a longer one.
  Bytes file(kIdentityOffset + kIdentitySize, 0);
  std::copy(answer.begin(), answer.end(), file.begin());
  const char version[] = "TEST FIRMWARE";
  std::copy(version, version + sizeof version, file.begin() + kIdentityOffset);
  return file;
}
}  // namespace

void DeviceDir::SetUp() {
  // The volume path must fit the 20-byte driver string: a short root.
  char root[] = "/tmp/z64cXXXXXX";
  ASSERT_NE(mkdtemp(root), nullptr);
  root_ = root;
  volume_ = root_ + "/Z64";
  ASSERT_EQ(mkdir(volume_.c_str(), 0755), 0);
  write_file(volume_ + "/V-DRIVER.DMP", driver_file({}));
  write_file(volume_ + "/DUMP.ROM", Bytes(4096, 0));
  std::string cmd = volume_ + "/CMD.CMD";
  ASSERT_EQ(mkfifo(cmd.c_str(), 0644), 0);
  // Held open for reading, so the writes of the device link land in the pipe without blocking.
  cmd_fd_ = open(cmd.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(cmd_fd_, 0);
  setenv("Z64_MOUNT_ROOT", root_.c_str(), 1);
  ASSERT_TRUE(usb_open_port("c:"));
}

// Also runs when SetUp stopped early, so cmd_fd_ may still be -1. Files go before directories,
// since rmdir removes empty directories only.
void DeviceDir::TearDown() {
  if (cmd_fd_ >= 0) close(cmd_fd_);
  for (const char* f : {"/V-DRIVER.DMP", "/DUMP.ROM", "/CMD.CMD"}) unlink((volume_ + f).c_str());
  rmdir(volume_.c_str());
  rmdir(root_.c_str());
  unsetenv("Z64_MOUNT_ROOT");
}

std::vector<Bytes> DeviceDir::sectors() {
  Bytes all;
  uint8_t chunk[4096];
  // Reading drains the pipe, so the next call starts with new sectors. The descriptor is
  // non-blocking: an empty pipe gives 0 or -1, and either ends the loop.
  for (ssize_t n; (n = read(cmd_fd_, chunk, sizeof chunk)) > 0;) all.insert(all.end(), chunk, chunk + n);
  return split_sectors(all);
}

std::vector<Bytes> split_sectors(const Bytes& all) {
  EXPECT_EQ(all.size() % sector::kSize, 0u);
  std::vector<Bytes> out;
  // A trailing partial sector fails the check above and is then left out of the result.
  for (size_t i = 0; i + sector::kSize <= all.size(); i += sector::kSize) {
    Bytes s(all.begin() + long(i), all.begin() + long(i + sector::kSize));
    EXPECT_EQ(s[sector::kMarker], sector::kMarkerByte);
    uint16_t crc = generate_crc16(s.data(), sector::kSize);
    EXPECT_EQ(s[sector::kCrcHigh], uint8_t(crc >> 8));
    EXPECT_EQ(s[sector::kCrcLow], uint8_t(crc));
    out.push_back(std::move(s));
  }
  return out;
}

void DeviceDir::set_rom(const Bytes& rom) { write_file(volume_ + "/DUMP.ROM", rom); }

void DeviceDir::set_answer(const Bytes& answer) { write_file(volume_ + "/V-DRIVER.DMP", driver_file(answer)); }

void DeviceDir::cmd_as_file() {
  close(cmd_fd_);
  cmd_fd_ = -1;
  unlink((volume_ + "/CMD.CMD").c_str());
}

std::vector<Bytes> DeviceDir::last_batch() {
  std::ifstream in(volume_ + "/CMD.CMD", std::ios::binary);
  Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return split_sectors(all);
}

// hi is inclusive: span(s, 1, 12) returns 12 bytes.
Bytes span(const Bytes& sector, unsigned lo, unsigned hi) { return Bytes(sector.begin() + lo, sector.begin() + hi + 1); }

Bytes pattern(unsigned length, unsigned salt) {
  Bytes b(length);
  for (unsigned i = 0; i < length; ++i) b[i] = uint8_t(i * 7 + salt);
  return b;
}
