// The cartridge systems beside the N64 in the device model: the image is served as it is, and
// the inserted cartridge's system keeps serving DUMP.ROM when the host initialises another one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "crc16.h"
#include "device.h"
#include "fc_protocol.h"
#include "n64_protocol.h"
#include "options.h"

namespace z64sim {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes init_sector(uint8_t group) {
  Bytes s(sector::kSize, 0);
  s[sector::kMarker] = sector::kMarkerByte;
  s[sector::kGroup] = group;
  s[sector::kOp] = sector::kOpInit;
  uint16_t crc = generate_crc16(s.data(), int(s.size()));
  s[sector::kCrcHigh] = uint8_t(crc >> 8);
  s[sector::kCrcLow] = uint8_t(crc);
  return s;
}

TEST(CartUnits, ImageOfAnotherSystemIsTakenAsItIs) {
  char name[] = "/tmp/z64sim-cart-XXXXXX";
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  // These first bytes would mark a byte-swapped N64 image.
  Bytes image = {0x37, 0x80, 0x40, 0x12, 0x01, 0x02};
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), long(image.size()));
  Options options;
  std::string error;
  EXPECT_TRUE(parse_options({"--system", "gb", "--rom", name, "mnt"}, options, error)) << error;
  unlink(name);
  EXPECT_EQ(options.device.rom, image);
  EXPECT_EQ(options.device.system, "gb");

  Options other;
  EXPECT_FALSE(parse_options({"--system", "snes", "mnt"}, other, error));
  EXPECT_EQ(error, "unknown system snes");
}

TEST(CartUnits, TheInsertedSystemServesDumpRomAfterAnN64Init) {
  DeviceConfig config;
  config.system = "fc";
  config.rom = {1, 2, 3, 4};
  Device device;
  std::string error;
  ASSERT_TRUE(device.start(config, error)) << error;
  for (uint8_t group : {n64_protocol::kGroup, fc_protocol::kGroup}) {
    SCOPED_TRACE(int(group));
    Bytes s = init_sector(group);
    ASSERT_EQ(device.write(VolumeFile::kCmd, 0, s.data(), s.size()), long(s.size()));
    Bytes out(1024);
    ASSERT_EQ(device.read(VolumeFile::kDump, 2, out.data(), out.size()), 1024);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 4);
    EXPECT_EQ(out[2], 0xFF);  // beyond the image: an empty bus
  }
}

}  // namespace
}  // namespace z64sim
