/*
 * Turns the command line into an Options value in two stages. The loop first walks the arguments
 * from left to right, storing settings and noting which cartridge was asked for. Checks that
 * depend on the whole line come afterwards, followed by loading the cartridge image, so argument
 * order does not matter between --system and --rom. The first problem ends parsing with a message
 * in error and a false result; options may then be partly filled and should not be used.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>

#include "cart_units.h"

namespace z64sim {

const char kUsage[] =
    "usage: z64sim [options] MOUNTPOINT   serve the dumper volume until unmounted or SIGTERM/SIGINT\n"
    "  -f                  stay in the foreground\n"
    "  --rom FILE          N64 cartridge image (.z64, or byte-swapped .v64)\n"
    "  --save FILE         SRAM backing file (32 KiB; created filled with 0xFF when missing)\n"
    "  --demo              the built-in demo cartridge\n"
    "  --no-cart           no cartridge: every cartridge read gives open-bus data\n"
    "  --mirror            past the N64 ROM's end the cartridge repeats its start (default: open bus)\n"
    "  --label TEXT        the firmware text, bytes 0 to 15 of the identity block\n"
    "  --version-label T   the firmware label (internal version label at 0x2000); the flash\n"
    "                      holds that firmware, so an older or newer label makes an update due or not\n"
    "  --bootloader        start in the bootloader (label \"BOOT_KR2M310...\")\n"
    "  --restart-ms N      how long the volume is away after a restart (default 1500)\n"
    "  --fail-bank N       firmware writes into bank N do not take\n"
    "  --serial-unreadable the answer read after a serial number query fails\n"
    "  --serial HEX        the 8-byte serial number (16 hex digits)\n"
    "  --rate BYTES/S      throttle every transfer to this speed\n"
    "  --fail-after N      fail every access with EIO once N bytes of DUMP.ROM were served\n"
    "  --lose-save-writes  N64 writes are taken but change nothing (a save write that does not take)\n"
    "  --short-writes      a CMD.CMD write of several sectors is taken only up to its first sector\n"
    "  --system NAME       the inserted cartridge's system: n64 (default), gb, gba, sfc or fc; the\n"
    "                      --rom image of another system is taken as it is and serves DUMP.ROM\n"
    "  --trace FILE        one line per command sector, read and rejected request\n"
    "  --write-demo-rom FILE, --write-demo-save FILE   write the demo images and exit\n"
    "  -h, --help, --version                           this text; the version\n";

namespace {
// Base 0 lets strtoull pick the radix from the prefix: "1500" is decimal, "0x10" gives 16 and
// "010" gives 8. value is written only on success.
bool parse_count(const std::string& text, uint64_t& value) {
  if (text.empty() || text[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = strtoull(text.c_str(), &end, 0);
  // errno catches a number too large for the type, which is why it is cleared before the call. The
  // end test refuses trailing text such as "1500ms".
  if (errno != 0 || *end != 0) return false;
  value = v;
  return true;
}

// The digits are taken in pairs, first pair into byte 0, so "01AB..." starts the serial with 0x01,
// 0xAB. The length test comes first so that each substr below yields two characters. A bad digit
// found later leaves the earlier bytes already overwritten.
bool parse_serial(const std::string& text, Serial& serial) {
  if (text.size() != serial.size() * 2) return false;
  for (size_t i = 0; i < serial.size(); ++i) {
    std::string pair = text.substr(i * 2, 2);
    char* end = nullptr;
    unsigned long v = strtoul(pair.c_str(), &end, 16);
    // strtoul alone would accept a leading blank or sign, so " 5" or "+5" would pass as a byte;
    // testing both characters rules that out.
    if (*end != 0 || !isxdigit(uint8_t(pair[0])) || !isxdigit(uint8_t(pair[1]))) return false;
    serial[i] = uint8_t(v);
  }
  return true;
}
}  // namespace

bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error) {
  // Without a cartridge option this stays kNone, the same result as --no-cart. The ROM is not
  // loaded inside the loop, because --system may still follow and decides which loader is used.
  enum class Cart { kNone, kRom, kDemo } cart = Cart::kNone;
  int cart_choices = 0;
  std::string rom_path;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the following argument as the option's value and advances i past it, so the loop does
    // not see it again. It is taken even when it begins with a dash: "--save --demo" makes
    // "--demo" the save path. arg refers to the element in args, not to position i, so messages
    // built after this call still name the option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "-f") {
      options.foreground = true;
    } else if (arg == "-h" || arg == "--help") {
      // Parsing goes on after this, so a bad argument later on the line still makes the call fail.
      options.help = true;
    } else if (arg == "--demo") {
      cart = Cart::kDemo;
      ++cart_choices;
    } else if (arg == "--no-cart") {
      cart = Cart::kNone;
      ++cart_choices;
    } else if (arg == "--rom") {
      if (!value(rom_path)) return false;
      cart = Cart::kRom;
      ++cart_choices;
    } else if (arg == "--mirror") {
      options.device.mirror = true;
    } else if (arg == "--save") {
      if (!value(options.device.save_path)) return false;
    } else if (arg == "--label") {
      if (!value(options.device.label)) return false;
    } else if (arg == "--version-label") {
      if (!value(options.device.version_label)) return false;
    } else if (arg == "--system") {
      if (!value(options.device.system)) return false;
      // The name is checked here because the choice of loader below only asks whether it is "n64"
      // or something else.
      if (options.device.system != "n64" && !known_cart_system(options.device.system)) {
        error = "unknown system " + options.device.system;
        return false;
      }
    } else if (arg == "--trace") {
      if (!value(options.device.trace_path)) return false;
    } else if (arg == "--write-demo-rom") {
      if (!value(options.write_demo_rom)) return false;
    } else if (arg == "--write-demo-save") {
      if (!value(options.write_demo_save)) return false;
    } else if (arg == "--serial") {
      if (!value(v)) return false;
      if (!parse_serial(v, options.device.serial)) {
        error = "--serial wants 16 hex digits, not " + v;
        return false;
      }
    } else if (arg == "--bootloader") {
      options.device.firmware.bootloader = true;
    } else if (arg == "--serial-unreadable") {
      options.device.firmware.serial_unreadable = true;
    } else if (arg == "--lose-save-writes") {
      options.device.lose_save_writes = true;
    } else if (arg == "--short-writes") {
      options.device.short_writes = true;
    } else if (arg == "--restart-ms" || arg == "--fail-bank") {
      if (!value(v)) return false;
      uint64_t n = 0;
      // Both options share this limit, which keeps the narrowing casts below from losing bits. For
      // --restart-ms, 3600000 is one hour.
      if (!parse_count(v, n) || n > 3600000) {
        error = arg + " wants a number, not " + v;
        return false;
      }
      if (arg == "--restart-ms")
        options.device.firmware.restart_ms = uint32_t(n);
      else
        options.device.firmware.fail_bank = int(n);
    } else if (arg == "--rate" || arg == "--fail-after") {
      if (!value(v)) return false;
      uint64_t n = 0;
      // Zero is refused because a rate of 0 in Options means unthrottled.
      if (!parse_count(v, n) || n == 0) {
        error = arg + " wants a positive number, not " + v;
        return false;
      }
      (arg == "--rate" ? options.rate : options.device.fail_after) = n;
    } else if (!arg.empty() && arg[0] == '-') {
      // This test must stay behind the known options and ahead of the mount point, so a misspelled
      // option is reported instead of becoming a path. A mount point therefore cannot begin with a
      // dash.
      error = "unknown option " + arg;
      return false;
    } else if (options.mountpoint.empty()) {
      // An empty argument also lands here and leaves the mount point empty, so it counts as not
      // given.
      options.mountpoint = arg;
    } else {
      error = "more than one mount point: " + arg;
      return false;
    }
  }
  // Occurrences are counted, not distinct choices, so giving --demo twice is refused as well.
  if (cart_choices > 1) {
    error = "--rom, --demo and --no-cart exclude one another";
    return false;
  }
  options.device.inserted = cart != Cart::kNone;
  if (cart == Cart::kDemo) {
    options.device.rom = demo_rom();
    options.device.save = demo_save();
  }
  // Images of systems other than n64 go through load_image instead of load_rom. The demo images
  // are set above whatever the system is.
  bool as_is = options.device.system != "n64";
  if (cart == Cart::kRom && !(as_is ? load_image(rom_path, options.device.rom, error)
                                    : load_rom(rom_path, options.device.rom, error)))
    return false;
  // Writing a demo image or showing the help mounts nothing, so only the remaining runs need a
  // mount point.
  bool writes_demo = !options.write_demo_rom.empty() || !options.write_demo_save.empty();
  if (options.mountpoint.empty() && !writes_demo && !options.help) {
    error = "no mount point given";
    return false;
  }
  return true;
}

}  // namespace z64sim
