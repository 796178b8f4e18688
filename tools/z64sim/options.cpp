/*
 * Turns the command line into an Options value in two phases. parse_arguments runs getopt_long
 * over tables built from kOptionRows and lets the matching row check and store its value through
 * the shared Parsed state. parse_options then checks what only the whole line can tell, such as
 * rival cartridge choices or a missing mount point, and loads the images last. A failure at any
 * step gives false with a message in error, and the fields stored up to then stay set.
 */
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "cart_units.h"

namespace z64sim {

// run in main.cpp prints this to stdout for help and to stderr after a bad command line, so it
// ends in a newline of its own.
const char kUsage[] =
    "usage: z64sim [options] MOUNTPOINT   serve the dumper volume until unmounted or SIGTERM/SIGINT\n"
    "  -f                  stay in the foreground\n"
    "  --rom FILE          N64 cartridge image (.z64, or byte-swapped .v64)\n"
    "  --save FILE         save backing file (32 KiB of SRAM, 128 KiB with --flashram; created\n"
    "                      filled with 0xFF when missing)\n"
    "  --flashram          the save is a 1 Mbit FlashRAM chip (silicon ID of a 29L1100) instead of SRAM\n"
    "  --flash-chip NAME   --flashram with the silicon ID of NAME: 29L1100 or MN63F81\n"
    "  --flash-addressing A   --flashram whose reads in read-array mode start at the offset asked\n"
    "                      (linear, the default) or at twice that offset (halved, as some older\n"
    "                      chips are documented to answer)\n"
    "  --flash-fault KIND:N   the Nth FlashRAM erase (erase:N) or page program (program:N) stops\n"
    "                      halfway and reports failure, or that program reports success and changes\n"
    "                      nothing (lose-program:N); repeatable\n"
    "  --demo              the built-in demo cartridge\n"
    "  --no-cart           no cartridge: every cartridge read gives open-bus data\n"
    "  --mirror            past the N64 ROM's end the cartridge repeats as its power-of-two chips do\n"
    "                      (a 12 MiB ROM: its last 4 MiB again, then all from 16 MiB; default: open bus)\n"
    "  --flaky             a bad contact: now and then a long read (64 KiB or more) comes back with one\n"
    "                      bit flipped, about one a MiB, at a random place each time\n"
    "  --flaky-save N      the Nth DUMP.ROM read that starts at the save's first byte (a save read's\n"
    "                      first piece; FlashRAM status and ID reads count too) comes back with bit 0\n"
    "                      of its middle byte flipped: --flaky-save 2 makes the second of two save\n"
    "                      reads differ from the first\n"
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
    "  --fail-once-after N the one DUMP.ROM read that passes byte N fails with EIO; later ones work\n"
    "  --lose-save-writes  N64 writes are taken but change nothing (a save write that does not take)\n"
    "  --short-writes      a CMD.CMD write of several sectors is taken only up to its first sector\n"
    "  --system NAME       the inserted cartridge's system: n64 (default), gb, gba, sfc or fc; the\n"
    "                      --rom image of another system is taken as it is and serves DUMP.ROM\n"
    "  --trace FILE        one line per command sector, read and rejected request\n"
    "  --write-demo-rom FILE, --write-demo-save FILE   write the demo images and exit\n"
    "  -h, --help, --version                           this text; the version\n";

namespace {
// Base 0 lets strtoull take decimal, 0x hex and octal with a leading 0, so 010 is 8. A leading
// minus is refused first, because strtoull would turn -1 into the largest value. value changes
// only on success.
bool parse_count(const std::string& text, uint64_t& value) {
  if (text.empty() || text[0] == '-') return false;
  // strtoull reports overflow only through errno and does not clear it, so an old error would look
  // like a new one.
  errno = 0;
  char* end = nullptr;
  unsigned long long v = strtoull(text.c_str(), &end, 0);
  if (errno != 0 || *end != 0) return false;
  value = v;
  return true;
}

// The silicon IDs of the chips the cartridge table's notes name.
bool parse_flash_chip(const std::string& name, uint64_t& id) {
  if (name == "29L1100") id = kFlashId29L1100;
  else if (name == "MN63F81") id = kFlashIdMN63F81;
  else return false;
  return true;
}

bool parse_flash_addressing(const std::string& name, FlashAddressing& addressing) {
  if (name == "linear") addressing = FlashAddressing::kLinear;
  else if (name == "halved") addressing = FlashAddressing::kHalved;
  else return false;
  return true;
}

// KIND:N, N counted from 1.
bool parse_flash_fault(const std::string& text, FlashFaults& faults) {
  const size_t colon = text.find(':');
  uint64_t n = 0;
  // 0 is refused because FlashFaults uses it for never, and the upper bound keeps the cast to
  // unsigned below lossless.
  if (colon == std::string::npos || !parse_count(text.substr(colon + 1), n) || n == 0 || n > 0xFFFFFFFF) return false;
  const std::string kind = text.substr(0, colon);
  // The kind picks the field to set, so different kinds add up over repeated options, while a
  // second erase:N replaces the first. An unknown kind leaves the pointer null and nothing is
  // stored.
  unsigned* field = kind == "erase" ? &faults.fail_erase
                    : kind == "program" ? &faults.fail_program
                    : kind == "lose-program" ? &faults.lose_program
                    : nullptr;
  if (field) *field = unsigned(n);
  return field != nullptr;
}

bool parse_serial(const std::string& text, Serial& serial) {
  if (text.size() != serial.size() * 2) return false;
  // Two digits make one byte, in the order typed: a text that starts 01A2 gives serial[0] = 0x01
  // and serial[1] = 0xA2. Bytes before a bad pair are already stored when the function fails.
  for (size_t i = 0; i < serial.size(); ++i) {
    std::string pair = text.substr(i * 2, 2);
    char* end = nullptr;
    unsigned long v = strtoul(pair.c_str(), &end, 16);
    // strtoul alone would take a blank or a sign before a digit, so both characters are tested as
    // hex digits. The cast keeps a negative char out of isxdigit, which is undefined for it.
    if (*end != 0 || !isxdigit(uint8_t(pair[0])) || !isxdigit(uint8_t(pair[1]))) return false;
    serial[i] = uint8_t(v);
  }
  return true;
}

// What the options say before any file is read, and the option being taken.
struct Parsed {
  Parsed(Options& into, std::string& message) : options(into), error(message) {}
  Options& options;
  std::string& error;
  // kNone is also the start value, so a command line without a cartridge option behaves like
  // --no-cart.
  enum class Cart { kNone, kRom, kDemo } cart = Cart::kNone;
  int cart_choices = 0;  // more than one of --rom, --demo and --no-cart is an error
  std::string rom_path;
  std::string name;   // the option as named in messages ("--rate")
  std::string value;  // its value; empty for an option without one

  // Counts rather than compares, so --demo given twice is refused too. The result is true so that
  // a row can return it.
  bool choose(Cart choice) {
    cart = choice;
    ++cart_choices;
    return true;
  }
  // The result is false so that a row can end in "parse || complain" and return the outcome of
  // both. It uses name and value, which parse_arguments sets before it calls take.
  bool complain(const std::string& wants) {
    error = name + " wants " + wants + ", not " + value;
    return false;
  }
  // limit itself is allowed. n may hold a value over the limit after a failure, so the rows store
  // it only behind the && that follows.
  bool count_up_to(uint64_t limit, uint64_t& n) {
    return (parse_count(value, n) && n <= limit) || complain("a number");
  }
  bool positive_count(uint64_t& n) { return (parse_count(value, n) && n > 0) || complain("a positive number"); }
};

struct OptionRow {
  char short_name;   // 0: none
  const char* name;  // the long name without "--"; nullptr: none
  bool has_value;
  bool (*take)(Parsed& p);  // false with p.error set when the value is bad
};

// Every option: a new one is a row here, a line in kUsage and the field it sets.
const OptionRow kOptionRows[] = {
    {'f', nullptr, false, [](Parsed& p) { return p.options.foreground = true; }},
    {'h', "help", false, [](Parsed& p) { return p.options.help = true; }},
    {0, "demo", false, [](Parsed& p) { return p.choose(Parsed::Cart::kDemo); }},
    {0, "no-cart", false, [](Parsed& p) { return p.choose(Parsed::Cart::kNone); }},
    {0, "rom", true, [](Parsed& p) { return (p.rom_path = p.value, p.choose(Parsed::Cart::kRom)); }},
    {0, "mirror", false, [](Parsed& p) { return p.options.device.mirror = true; }},
    {0, "flaky", false, [](Parsed& p) { return p.options.device.flaky = true; }},
    {0, "save", true, [](Parsed& p) { return (p.options.device.save_path = p.value, true); }},
    {0, "label", true, [](Parsed& p) { return (p.options.device.label = p.value, true); }},
    {0, "version-label", true, [](Parsed& p) { return (p.options.device.version_label = p.value, true); }},
    {0, "system", true,
     [](Parsed& p) {
       // n64 is tested by name, next to the systems known_cart_system accepts. The choice only
       // takes effect in parse_options, so --system may come before or after --rom.
       p.options.device.system = p.value;
       if (p.value == "n64" || known_cart_system(p.value)) return true;
       p.error = "unknown system " + p.value;
       return false;
     }},
    {0, "trace", true, [](Parsed& p) { return (p.options.device.trace_path = p.value, true); }},
    {0, "write-demo-rom", true, [](Parsed& p) { return (p.options.write_demo_rom = p.value, true); }},
    {0, "write-demo-save", true, [](Parsed& p) { return (p.options.write_demo_save = p.value, true); }},
    {0, "serial", true,
     [](Parsed& p) { return parse_serial(p.value, p.options.device.serial) || p.complain("16 hex digits"); }},
    {0, "bootloader", false, [](Parsed& p) { return p.options.device.firmware.bootloader = true; }},
    {0, "serial-unreadable", false, [](Parsed& p) { return p.options.device.firmware.serial_unreadable = true; }},
    {0, "lose-save-writes", false, [](Parsed& p) { return p.options.device.lose_save_writes = true; }},
    {0, "short-writes", false, [](Parsed& p) { return p.options.device.short_writes = true; }},
    {0, "restart-ms", true,
     [](Parsed& p) {
       uint64_t n = 0;
       // The limit, an hour in milliseconds, also keeps the cast to uint32_t lossless.
       return p.count_up_to(3600000, n) && (p.options.device.firmware.restart_ms = uint32_t(n), true);
     }},
    {0, "fail-bank", true,
     [](Parsed& p) {
       uint64_t n = 0;
       return p.count_up_to(3600000, n) && (p.options.device.firmware.fail_bank = int(n), true);
     }},
    {0, "rate", true, [](Parsed& p) { return p.positive_count(p.options.rate); }},
    {0, "fail-after", true, [](Parsed& p) { return p.positive_count(p.options.device.fail_after); }},
    {0, "fail-once-after", true, [](Parsed& p) { return p.positive_count(p.options.device.fail_once_after); }},
    {0, "flaky-save", true, [](Parsed& p) { return p.positive_count(p.options.device.flaky_save); }},
    {0, "flashram", false, [](Parsed& p) { return p.options.device.flashram = true; }},
    {0, "flash-chip", true,
     [](Parsed& p) {
       // Naming a chip implies --flashram, so the two need not be given together.
       p.options.device.flashram = true;
       return parse_flash_chip(p.value, p.options.device.flash_id) || p.complain("29L1100 or MN63F81");
     }},
    {0, "flash-addressing", true,
     [](Parsed& p) {
       p.options.device.flashram = true;
       return parse_flash_addressing(p.value, p.options.device.flash_addressing) || p.complain("linear or halved");
     }},
    {0, "flash-fault", true,
     [](Parsed& p) {
       // Unlike the two rows above, this one does not switch FlashRAM on; the fault is only
       // recorded.
       return parse_flash_fault(p.value, p.options.device.flash_faults) ||
              p.complain("erase:N, program:N or lose-program:N");
     }},
};
// Above every char value, so a long option's code cannot be taken for a short name, for 1 or for
// ':'. --help is row 1 and comes back as 257, -h as 'h'; both lead to the same row.
constexpr int kFirstLongCode = 256;  // getopt_long's code of row i given by its long name

bool take_operand(Options& options, const std::string& arg, std::string& error) {
  if (!options.mountpoint.empty()) {
    error = "more than one mount point: " + arg;
    return false;
  }
  options.mountpoint = arg;
  return true;
}

// The options and the mount point, in one pass of getopt_long over the rows; reads no file.
bool parse_arguments(const std::vector<std::string>& args, Parsed& parsed) {
  // "-": operands come back in order (code 1); ":": a missing value is told apart from an unknown option.
  std::string short_options = "-:";
  std::vector<option> long_options;
  for (size_t i = 0; i < std::size(kOptionRows); ++i) {
    const OptionRow& row = kOptionRows[i];
    // With the present rows this builds "-:fh"; a row with a value would add a colon after its
    // letter.
    if (row.short_name) short_options += std::string(1, row.short_name) + (row.has_value ? ":" : "");
    // A row without a long name, like -f, is left out, so positions here differ from row indexes;
    // the code carries the row's index instead.
    if (row.name)
      long_options.push_back(
          {row.name, row.has_value ? required_argument : no_argument, nullptr, kFirstLongCode + int(i)});
  }
  long_options.push_back({});
  // getopt_long takes writable char pointers, so the arguments are copied. words must not grow or
  // shrink once argv points into it.
  std::vector<std::string> words = args;
  // getopt skips argv[0] as the program's name; without this word the first argument would be
  // lost.
  words.insert(words.begin(), "z64sim");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(&w[0]);
  argv.push_back(nullptr);
  int argc = int(words.size());
  optind = 0;  // starts getopt afresh, also for a second command line in the same process
  opterr = 0;
  for (int code; (code = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr)) != -1;) {
    const std::string typed = argv[optind - 1];
    if (code == 1) {
      if (!take_operand(parsed.options, optarg, parsed.error)) return false;
      continue;
    }
    if (code == ':') {
      parsed.error = typed + " needs a value";
      return false;
    }
    // A long code gives the row directly, a short one is looked up by letter. The '?' for an
    // unknown option matches no row and leaves row null.
    const OptionRow* row = nullptr;
    if (code >= kFirstLongCode)
      row = &kOptionRows[code - kFirstLongCode];
    else
      for (const OptionRow& r : kOptionRows)
        if (r.short_name && r.short_name == code) row = &r;
    if (!row) {
      parsed.error = "unknown option " + typed;
      return false;
    }
    // getopt_long accepts unambiguous abbreviations, so messages use the row's full name:
    // --restart is reported as --restart-ms.
    parsed.name = row->name ? std::string("--") + row->name : std::string("-") + row->short_name;
    parsed.value = optarg ? optarg : "";
    if (!row->take(parsed)) return false;
  }
  for (int i = optind; i < argc; ++i)  // after "--"
    if (!take_operand(parsed.options, argv[size_t(i)], parsed.error)) return false;
  return true;
}
}  // namespace

bool parse_options(const std::vector<std::string>& args, Options& options, std::string& error) {
  Parsed parsed(options, error);
  if (!parse_arguments(args, parsed)) return false;
  if (parsed.cart_choices > 1) {
    error = "--rom, --demo and --no-cart exclude one another";
    return false;
  }
  bool writes_demo = !options.write_demo_rom.empty() || !options.write_demo_save.empty();
  // Help and writing the demo images need no mount point.
  if (options.mountpoint.empty() && !writes_demo && !options.help) {
    error = "no mount point given";
    return false;
  }
  // The files last, once every option is known (--system decides how --rom is read).
  options.device.inserted = parsed.cart != Parsed::Cart::kNone;
  if (parsed.cart == Parsed::Cart::kDemo) {
    options.device.rom = demo_rom();
    options.device.save = demo_save();
  }
  if (parsed.cart != Parsed::Cart::kRom) return true;
  // Only N64 images go through load_rom; a load that fails makes the whole parse fail.
  return options.device.system != "n64" ? load_image(parsed.rom_path, options.device.rom, error)
                                        : load_rom(parsed.rom_path, options.device.rom, error);
}

}  // namespace z64sim
