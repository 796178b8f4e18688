// A temporary mount root with plain directories standing in for volumes, for tests of the device link.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "usb.h"

class TempRoot {
 public:
  TempRoot() {
    char tmpl[] = "/tmp/z64-XXXXXX";
    path_ = mkdtemp(tmpl);
    setenv("Z64_MOUNT_ROOT", path_.c_str(), 1);
  }
  ~TempRoot() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    unsetenv("Z64_MOUNT_ROOT");
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& volume, const std::string& name) const {
    return path_ + "/" + volume + "/" + name;
  }

  // A volume directory whose V-DRIVER.DMP holds `firmware` at the identity block, `size` bytes in
  // all, and an empty CMD.CMD, as the dumper always has.
  void add_volume(const std::string& name, const std::string& firmware = "TEST FIRMWARE",
                  size_t size = kIdentityOffset + kIdentitySize) const {
    std::filesystem::create_directories(path_ + "/" + name);
    std::vector<char> bytes(size, 0);
    for (size_t i = 0; i < firmware.size() && kIdentityOffset + i < size; ++i) bytes[kIdentityOffset + i] = firmware[i];
    write(name, "V-DRIVER.DMP", bytes);
    write(name, "CMD.CMD", {});
  }

  void write(const std::string& volume, const std::string& name, const std::vector<char>& bytes) const {
    std::ofstream(file(volume, name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }

  std::vector<unsigned char> read(const std::string& volume, const std::string& name) const {
    std::ifstream in(file(volume, name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};
