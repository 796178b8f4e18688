/*
 * Builds a temporary mount root with one volume directory, so that a test can prepare what the
 * device link reads and inspect what it wrote. The constructor lays out the files before it sets
 * Z64_MOUNT_ROOT and searches, because the search needs both in place. Afterwards put_dmp() and
 * last_batch() work directly on the two files the link uses.
 */
#include "volume_dir.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "usb.h"

namespace {
constexpr unsigned kDmpSize = kIdentityOffset + kIdentitySize;
}

VolumeDir::VolumeDir() {
  // Short, so the volume path fits the 20-byte identity string.
  char tmpl[] = "/tmp/z64vXXXXXX";
  // On failure root_ stays empty, which keeps the destructor from removing anything.
  if (!mkdtemp(tmpl)) return;
  root_ = tmpl;
  volume_ = root_ + "/Z64";
  std::filesystem::create_directory(volume_);
  std::vector<unsigned char> dmp(kDmpSize, 0);
  memcpy(dmp.data() + kIdentityOffset, "TEST FIRMWARE", 13);
  std::ofstream(volume_ + "/V-DRIVER.DMP", std::ios::binary).write(reinterpret_cast<char*>(dmp.data()), dmp.size());
  setenv("Z64_MOUNT_ROOT", root_.c_str(), 1);
  found_ = usb_open_port("c:");
}

VolumeDir::~VolumeDir() {
  unsetenv("Z64_MOUNT_ROOT");
  std::error_code ec;
  if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

void VolumeDir::put_dmp(unsigned offset, const std::vector<unsigned char>& bytes) {
  // Opening for in and out keeps the other bytes; out alone would truncate the file.
  std::fstream f(volume_ + "/V-DRIVER.DMP", std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(offset);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void VolumeDir::remove_dmp() { std::filesystem::remove(volume_ + "/V-DRIVER.DMP"); }

std::vector<unsigned char> VolumeDir::last_batch() const {
  std::ifstream f(volume_ + "/CMD.CMD", std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void VolumeDir::forget_batch() { std::filesystem::remove(volume_ + "/CMD.CMD"); }
