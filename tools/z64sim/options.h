// The z64sim command line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "device.h"

namespace z64sim {

struct Options {
  DeviceConfig device;
  std::string mountpoint;
  bool foreground = false;
  uint64_t rate = 0;  // bytes per second; 0: unthrottled
  std::string write_demo_rom;   // write the demo image and exit
  std::string write_demo_save;
  bool help = false;
};

extern const char kUsage[];

// Parses the arguments (without the program name), then loads the cartridge they name.
bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error);

}  // namespace z64sim
