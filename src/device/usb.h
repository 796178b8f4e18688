// The device link: finding the dumper's volume and moving bytes through its three files.
#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Device file paths are built in buffers of this size. The volume path has the same room: under
// /run/media/USER/ it is longer than "/Volumes/" and its 20-byte identity strings allow.
constexpr unsigned kPathSize = PATH_MAX;

// Identity of the device found by the last successful search; NUL-terminated.
extern char g_szDriver[kPathSize];  // volume path, e.g. "/run/media/someone/Z64"
extern char g_szVersion[20];        // bytes 0..15 of the identity block: the firmware text
extern char g_szLabel[20];          // first three characters of the volume name

// Scratch buffer that receives every read shorter than 1024 bytes.
constexpr unsigned kReadScratchSize = 1024;
extern unsigned char g_read_scratch[kReadScratchSize];

// Where the identity block lies in V-DRIVER.DMP, and the other fixed answer offsets.
constexpr unsigned kIdentityOffset = 0x8000;
constexpr unsigned kIdentitySize = 1024;
constexpr unsigned kVersionLabelOffset = 0x2000;
constexpr unsigned kAnswerOffset = 0;

// Uncached whole-buffer read at an offset; the count read, 0 when the file cannot be opened.
unsigned int LoadFile(char const* path, unsigned char* buffer, unsigned int length, unsigned int offset);
// Uncached write of the whole buffer from the start of the file (created or truncated).
unsigned int SaveFile(char const* path, unsigned char* buffer, unsigned int length);

// Searches the mount roots (discovery.h) in order for the device volume; the argument is
// ignored ("c:" by custom).
bool usb_open_port(char const* port);
// The volumes the last search passed over although they look like the device, one line each:
// the volume's path and why it cannot be used. Empty when there were none.
std::vector<std::string> usb_get_unusable();
void usb_get_driver(char* out);   // copies all kPathSize bytes; a null pointer does nothing
void usb_get_version(char* out);  // each copies all 20 bytes; a null pointer does nothing
void usb_get_label(char* out);

// Holds the dumper found by the last search for one job or information request, against every
// other program (and every other claim in this program) that would use it meanwhile: two users
// interleaving commands would each read the other's data. Released when destroyed.
class DeviceClaim {
 public:
  // Claims the volume of the last successful search.
  DeviceClaim();
  // Claims the volume at that path.
  explicit DeviceClaim(const char* volume);
  ~DeviceClaim();
  DeviceClaim(const DeviceClaim&) = delete;
  DeviceClaim& operator=(const DeviceClaim&) = delete;
  bool held() const { return fd_ >= 0; }
  // Not held because another user holds the dumper (otherwise its command file would not open).
  bool busy() const { return busy_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
};

// Searches as usb_open_port does, but claims each volume before its identity block is read, so
// that a dumper another program holds is recognised as busy and never read meanwhile. True when
// the device was found; claim then holds it (unless its command file would not open). False when
// not found; busy then tells that a volume was passed over because another program held it.
bool usb_open_port_claimed(std::unique_ptr<DeviceClaim>& claim, bool& busy);

// Seals every 512-byte sector of the batch ("Z" marker and CRC) and writes it to CMD.CMD.
// The count written, or 0 unless the whole batch was taken.
unsigned int send_cmd(unsigned char* batch, unsigned int length);
// The same write without sealing.
unsigned int write_cmd(unsigned char* batch, unsigned int length);

// Reads of DUMP.ROM and V-DRIVER.DMP; the count delivered into buffer. Below 1024 bytes they go
// through a 1024-byte read into g_read_scratch.
unsigned int usb_read_rom(unsigned int offset, unsigned char* buffer, unsigned int length);
unsigned int usb_read_dmp(unsigned int offset, unsigned char* buffer, unsigned int length);
