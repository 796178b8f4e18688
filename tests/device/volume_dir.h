// A plain directory standing in for the device volume: the device link writes CMD.CMD into it
// and reads the V-DRIVER.DMP the test prepared. It shows what was sent, not how a device answers.
#pragma once
#include <string>
#include <vector>

class VolumeDir {
 public:
  VolumeDir();  // makes ROOT/Z64 with a V-DRIVER.DMP, points Z64_MOUNT_ROOT at ROOT and searches
  ~VolumeDir();
  VolumeDir(const VolumeDir&) = delete;
  VolumeDir& operator=(const VolumeDir&) = delete;

  bool found() const { return found_; }
  // Puts bytes into V-DRIVER.DMP at an offset (0 is the answer area, 0x2000 the label).
  void put_dmp(unsigned offset, const std::vector<unsigned char>& bytes);
  void remove_dmp();
  // The bytes of the last write to CMD.CMD; empty when none.
  std::vector<unsigned char> last_batch() const;
  void forget_batch();

 private:
  std::string root_, volume_;
  bool found_ = false;
};
