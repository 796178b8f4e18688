#include "usb.h"

#include <dirent.h>

#include <cstdio>
#include <cstring>

#include "crc16.h"
#include "discovery.h"
#include "platform.h"
#include "sector.h"

char g_szDriver[kPathSize];
char g_szVersion[20];
char g_szLabel[20];
unsigned char g_read_scratch[kReadScratchSize];

namespace {
std::vector<std::string> g_unusable;
constexpr unsigned kLabelChars = 3;
constexpr unsigned kVersionChars = 16;

// Formats "<volume>/<file>" into a zeroed path buffer; false when it would not fit.
bool device_path(char (&path)[kPathSize], const char* volume, const char* file) {
  memset(path, 0, sizeof path);
  int n = snprintf(path, sizeof path, "%s/%s", volume, file);
  return n > 0 && size_t(n) < sizeof path;
}

unsigned int read_device_file(const char* file, unsigned int offset, unsigned char* buffer, unsigned int length) {
  char path[kPathSize];
  bool ok = device_path(path, g_szDriver, file);
  if (length >= kReadScratchSize) return ok ? LoadFile(path, buffer, length, offset) : 0;
  // The device never sees a read shorter than 1024 bytes; the scratch bytes are copied even when the read failed.
  unsigned int count = ok ? LoadFile(path, g_read_scratch, kReadScratchSize, offset) : 0;
  memcpy(buffer, g_read_scratch, length);
  // The caller asked for length bytes: that is what it got, unless the block read came up shorter.
  return count < length ? count : length;
}
}  // namespace

unsigned int LoadFile(char const* path, unsigned char* buffer, unsigned int length, unsigned int offset) {
  long n = uncached_read(path, buffer, length, offset);
  return n < 0 ? 0 : unsigned(n);
}

unsigned int SaveFile(char const* path, unsigned char* buffer, unsigned int length) {
  long n = uncached_write(path, buffer, length);
  return n < 0 ? 0 : unsigned(n);
}

namespace {
// What a search claims on its way: nothing (usb_open_port), or each volume before its identity
// is read (usb_open_port_claimed).
struct SearchClaim {
  std::unique_ptr<DeviceClaim> claim;
  bool busy = false;
};

// One mount root's entries in listing order; true when the device volume is among them.
bool search_root(const std::string& root, SearchClaim* claiming) {
  DIR* dir = opendir(root.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    // The first three bytes of the name; a shorter name brings its terminator along.
    for (unsigned i = 0; i < kLabelChars; ++i) {
      g_szLabel[i] = entry->d_name[i];
      if (!entry->d_name[i]) break;
    }
    char volume[kPathSize];
    char path[kPathSize];
    int n = snprintf(volume, sizeof volume, "%s%s", root.c_str(), g_szLabel);
    if (n < 0 || size_t(n) >= sizeof volume || !device_path(path, volume, "V-DRIVER.DMP")) continue;
    if (claiming) {
      claiming->claim = std::make_unique<DeviceClaim>(volume);
      if (claiming->claim->busy()) {
        claiming->busy = true;
        claiming->claim.reset();
        continue;
      }
    }
    if (LoadFile(path, g_read_scratch, kIdentitySize, kIdentityOffset) == 0) {
      if (claiming) claiming->claim.reset();
      std::string why = volume_problem(root, volume, entry->d_name);
      if (!why.empty()) g_unusable.push_back(why);
      continue;
    }
    memcpy(g_szVersion, g_read_scratch, kVersionChars);
    memset(g_szDriver, 0, sizeof g_szDriver);
    memcpy(g_szDriver, volume, strlen(volume));
    closedir(dir);
    return true;
  }
  closedir(dir);
  return false;
}
}  // namespace

namespace {
bool search(SearchClaim* claiming) {
  g_unusable.clear();
  g_szLabel[kLabelChars] = 0;
  for (const std::string& root : mount_roots())
    if (search_root(root, claiming)) return true;
  return false;
}
}  // namespace

bool usb_open_port(char const*) { return search(nullptr); }

bool usb_open_port_claimed(std::unique_ptr<DeviceClaim>& claim, bool& busy) {
  SearchClaim claiming;
  bool found = search(&claiming);
  claim = std::move(claiming.claim);
  busy = !found && claiming.busy;
  return found;
}

std::vector<std::string> usb_get_unusable() { return g_unusable; }

void usb_get_driver(char* out) {
  if (out) memcpy(out, g_szDriver, sizeof g_szDriver);
}
void usb_get_version(char* out) {
  if (out) memcpy(out, g_szVersion, sizeof g_szVersion);
}
void usb_get_label(char* out) {
  if (out) memcpy(out, g_szLabel, sizeof g_szLabel);
}

unsigned int write_cmd(unsigned char* batch, unsigned int length) {
  char path[kPathSize];
  if (!device_path(path, g_szDriver, "CMD.CMD")) return 0;
  // A batch the device took only in part is not delivered: its tail of commands never ran.
  unsigned int written = SaveFile(path, batch, length);
  return written == length ? written : 0;
}

DeviceClaim::DeviceClaim() : DeviceClaim(g_szDriver) {}

DeviceClaim::DeviceClaim(const char* volume) {
  char path[kPathSize];
  if (!device_path(path, volume, "CMD.CMD")) return;
  fd_ = claim_file(path, busy_);
}

DeviceClaim::~DeviceClaim() { release_claim(fd_); }

unsigned int send_cmd(unsigned char* batch, unsigned int length) {
  for (unsigned int i = 0; i + sector::kSize <= length; i += sector::kSize) {
    unsigned char* s = batch + i;
    s[sector::kMarker] = sector::kMarkerByte;
    uint16_t crc = generate_crc16(s, sector::kSize);
    s[sector::kCrcHigh] = uint8_t(crc >> 8);
    s[sector::kCrcLow] = uint8_t(crc);
  }
  return write_cmd(batch, length);
}

unsigned int usb_read_rom(unsigned int offset, unsigned char* buffer, unsigned int length) {
  return read_device_file("DUMP.ROM", offset, buffer, length);
}

unsigned int usb_read_dmp(unsigned int offset, unsigned char* buffer, unsigned int length) {
  return read_device_file("V-DRIVER.DMP", offset, buffer, length);
}
