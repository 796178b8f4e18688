// The information request, against a volume of plain files, without a window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "discovery.h"
#include "fake_device.h"
#include "info_request.h"
#include "text_print.h"

namespace {
// The firmware text is the first 16 bytes of the identity block.
const QStringList kDeviceLines = {"--Device information--", "Driver label: Z64",
                                  "Device firmware: Z64 FIRMWARE 3.1", "\r\n"};

// Last line of each not-found report below, compared word for word, so a change to the program's
// text has to be made here too.
const QString kPointElsewhere =
    "Plug the dumper in, or set Z64_MOUNT_ROOT to the directory that holds its volume (for example "
    "Z64_MOUNT_ROOT=/mnt/usb).";

// The inner block ends the empty root's life before the second half, which looks at the default
// mount directories instead.
TEST(InfoRequest, NoDeviceSaysWhereItLookedAndHowToLookElsewhere) {
  {
    TempRoot empty;
    const InfoReport report = n64_info_request();
    EXPECT_EQ(report.lines, QStringList({"Can not found dump device.",
                                         "Looked for the dumper's volume under " +
                                             QString::fromStdString(empty.path()) + "/ (from Z64_MOUNT_ROOT).",
                                         kPointElsewhere}));
    EXPECT_FALSE(report.closed);
    EXPECT_FALSE(report.detected);
  }
  // Without the variable: where desktops mount volumes.
  QStringList roots;
  // The expected list is built from mount_roots() itself, so the check holds whatever directories
  // this machine gives.
  for (const std::string& root : mount_roots()) roots << QString::fromStdString(root);
  const QStringList lines = device_not_found_lines();
  // Only the last two lines are compared: a volume that was found but refused adds its own line
  // before them, as the next test shows.
  EXPECT_EQ(lines.mid(lines.size() - 2),
            QStringList({"Looked for the dumper's volume under " + roots.join(", ") + ".", kPointElsewhere}));
}

TEST(InfoRequest, VolumeThatCannotBeUsedIsNamedAfterTheRefusal) {
  FakeDevice device(n64_header(0x58FD3F25, 0xD92EAA8D));
  const std::string identity = device.root.file("Z64", "V-DRIVER.DMP");
  // A read-only descriptor is enough for flock, and the lock belongs to this open, so the
  // request's own open of the file conflicts with it even within one process. It has to stay open
  // until the request has returned.
  int held = open(identity.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);  // another program holds the volume
  const InfoReport report = n64_info_request();
  close(held);
  EXPECT_EQ(report.lines.mid(0, 2), QStringList({"Can not found dump device.",
                                                 QString::fromStdString(device.root.path()) +
                                                     "/Z64: V-DRIVER.DMP is in use by another program"}));
  // The refusal, the volume's line, where it looked, and how to point it elsewhere.
  EXPECT_EQ(report.lines.size(), 4);
  EXPECT_FALSE(report.closed);
}

TEST(InfoRequest, RecognisedHeaderInEitherByteOrder) {
  // Swapped, the block starts 37 80 40 12 instead of 80 37 12 40 and the checksum words are
  // swapped alike; the report must not differ.
  for (bool swapped : {false, true}) {
    FakeDevice device(n64_header(0x58FD3F25, 0xD92EAA8D, swapped));
    const InfoReport report = n64_info_request();
    EXPECT_EQ(report.lines, kDeviceLines + QStringList({"--N64 Cartridge information--",
                                                        "Title: 1080° Snowboarding (Euro)", "Year: 1998",
                                                        "Publisher: Nintendo", "Serial: NUS-NTEP-(EUR,AUS)",
                                                        "ROM Size: 16384KB", "RAM Type: SRAM", "RAM Size: 32768B"}))
        << swapped;
    EXPECT_TRUE(report.closed);
    EXPECT_TRUE(report.detected);
    // In bytes, where the log line counts KB: 16384 * 1024.
    EXPECT_EQ(report.pcb.rom_size, 16777216);
  }
}

TEST(InfoRequest, UnknownOrGarbageHeaderGivesTheHints) {
  std::vector<char> garbage(8192);
  // Starts 07 8A 0D 90, which is the header's start in neither byte order.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char(i * 131 + 7);
  // The first image has a proper start but unknown checksum words, the second no header at all.
  for (const std::vector<char>& rom : {n64_header(0x12345678, 0x9ABCDEF0), garbage}) {
    FakeDevice device(rom);
    const InfoReport report = n64_info_request();
    EXPECT_EQ(report.lines, kDeviceLines + QStringList({"Can not auto detect cartridge information.", "Make sure:",
                                                        " 1.Insert a n64 cartridge.", " 2.Turn off anti-virus software.",
                                                        " 3.Cartrodge damaged or dirty.",
                                                        " 4.Unknow cartridge(Try to set by yourself).",
                                                        " 5.Click <info> again to retry."}));
    // The header was read whole, so closed is true even though nothing was detected; the short
    // read below leaves it false.
    EXPECT_TRUE(report.closed);
    EXPECT_FALSE(report.detected);
  }
}

TEST(InfoRequest, ShortHeaderReadIsAnError) {
  // Half of the 8192-byte header block; the device lines still come first, as the identity block
  // is a file of its own.
  FakeDevice device(std::vector<char>(4096, 0));
  const InfoReport report = n64_info_request();
  EXPECT_EQ(report.lines, kDeviceLines + QStringList{"Read ROM error."});
  EXPECT_FALSE(report.closed);
}
}  // namespace
