// A device volume in a temporary mount root for the bus operation tests: V-DRIVER.DMP and DUMP.ROM
// are plain files the test fills, and CMD.CMD is a pipe, so every command sector sent is kept, in
// order, even when an operation sends several batches.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class DeviceDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The sectors written into CMD.CMD since the last call, each checked for marker and CRC.
  std::vector<Bytes> sectors();
  // Contents the device answers with.
  void set_rom(const Bytes& rom);
  void set_answer(const Bytes& answer);  // V-DRIVER.DMP from offset 0 (the identity block stays)
  // Turns CMD.CMD into a plain file, so last_batch() shows what the last single write held.
  void cmd_as_file();
  std::vector<Bytes> last_batch();

  std::string root_;
  std::string volume_;

 private:
  int cmd_fd_ = -1;
};

// Sectors of a batch, checked for marker and CRC.
std::vector<Bytes> split_sectors(const Bytes& batch);
// Bytes lo..hi of a sector, for comparing with a literal list.
Bytes span(const Bytes& sector, unsigned lo, unsigned hi);
// A recognisable pattern: byte i = (i * 7 + salt) & 0xFF.
Bytes pattern(unsigned length, unsigned salt = 0);
