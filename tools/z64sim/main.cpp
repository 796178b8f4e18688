// z64sim: serves the simulated dumper's volume through FUSE. The device model does the work;
// this file only maps file system requests onto it.
#define FUSE_USE_VERSION 31
#include <fuse.h>
#include <fuse_lowlevel.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <thread>

#include "device.h"
#include "options.h"
#include "standard_options.h"

namespace z64sim {
namespace {

bool session_exited() { return fuse_session_exited(fuse_get_session(fuse_get_context()->fuse)) != 0; }

// Holds every transfer to the configured speed, as a full-speed USB link would. The wait is
// cut short when the daemon is told to stop, so a slow rate never delays an unmount for long.
class Throttle {
 public:
  explicit Throttle(uint64_t rate) : rate_(rate) {}
  void pass(size_t bytes) {
    if (rate_ == 0 || bytes == 0) return;
    using Clock = std::chrono::steady_clock;
    constexpr auto kSlice = std::chrono::milliseconds(50);
    Clock::time_point until;
    {
      std::lock_guard<std::mutex> lock(mu_);
      next_ = std::max(next_, Clock::now()) + std::chrono::microseconds(bytes * 1000000 / rate_);
      until = next_;
    }
    for (auto now = Clock::now(); now < until && !session_exited(); now = Clock::now())
      std::this_thread::sleep_for(std::min<Clock::duration>(kSlice, until - now));
  }

 private:
  uint64_t rate_;
  std::mutex mu_;  // guards next_
  std::chrono::steady_clock::time_point next_{};
};

struct Volume {
  Device device;
  Throttle throttle;
  time_t mounted = time(nullptr);  // every file shows the time the volume appeared
  explicit Volume(uint64_t rate) : throttle(rate) {}
};

// What the adapter remembers of one open file: where its last write ended, so a command
// batch the kernel cut into several requests is recognised as one.
struct OpenFile {
  uint64_t written_to = 0;
};

Volume& volume() { return *static_cast<Volume*>(fuse_get_context()->private_data); }

// The entry a path names, or null for the root and unknown names.
const VolumeEntry* entry_of(const char* path) { return path[0] == '/' ? find_entry(path + 1) : nullptr; }

void* op_init(fuse_conn_info* conn, fuse_config* cfg) {
  // Every read and write goes to the device as it was issued: no page cache, no merging.
  cfg->direct_io = 1;
  cfg->kernel_cache = 0;
  cfg->attr_timeout = 0;
  conn->want &= ~FUSE_CAP_ASYNC_READ;
  return fuse_get_context()->private_data;
}

int op_getattr(const char* path, struct stat* st, fuse_file_info*) {
  memset(st, 0, sizeof *st);
  st->st_atime = st->st_mtime = st->st_ctime = volume().mounted;
  if (strcmp(path, "/") == 0) {
    st->st_mode = S_IFDIR | 0755;
    st->st_nlink = 2;
    return 0;
  }
  const VolumeEntry* e = entry_of(path);
  if (!e) return -ENOENT;
  if (int rc = volume().device.check()) return rc;
  st->st_mode = S_IFREG | (e->writable ? 0644 : 0444);
  st->st_nlink = 1;
  st->st_size = off_t(volume().device.size(e->file));
  return 0;
}

int op_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
  if (strcmp(path, "/") != 0) return -ENOTDIR;
  fill(buf, ".", nullptr, 0, fuse_fill_dir_flags(0));
  fill(buf, "..", nullptr, 0, fuse_fill_dir_flags(0));
  // While the device restarts its volume shows nothing.
  if (volume().device.check() == 0)
    for (const VolumeEntry& e : kVolumeEntries) fill(buf, e.name, nullptr, 0, fuse_fill_dir_flags(0));
  return 0;
}

int op_open(const char* path, fuse_file_info* fi) {
  const VolumeEntry* e = entry_of(path);
  if (!e) return -ENOENT;
  if (int rc = volume().device.check()) return rc;
  if ((fi->flags & O_ACCMODE) != O_RDONLY && !e->writable) {
    std::string what = std::string("open of ") + e->name + " for writing (EACCES)";
    volume().device.reject(what.c_str());
    return -EACCES;
  }
  fi->direct_io = 1;
  fi->keep_cache = 0;
  fi->fh = reinterpret_cast<uint64_t>(new OpenFile);
  return 0;
}

int op_create(const char* path, mode_t, fuse_file_info*) {
  std::string what = std::string("create of ") + path + " (EACCES)";
  volume().device.reject(what.c_str());
  return -EACCES;
}

int op_truncate(const char* path, off_t, fuse_file_info*) {
  const VolumeEntry* e = entry_of(path);
  if (!e) return -ENOENT;
  if (int rc = volume().device.check()) return rc;
  // The host opens CMD.CMD with O_TRUNC; the next batch replaces the last one anyway.
  return e->writable ? 0 : -EACCES;
}

int op_read(const char* path, char* buf, size_t size, off_t offset, fuse_file_info*) {
  const VolumeEntry* e = entry_of(path);
  if (!e) return -ENOENT;
  long n = volume().device.read(e->file, uint64_t(offset), reinterpret_cast<uint8_t*>(buf), size);
  if (n > 0) volume().throttle.pass(size_t(n));
  return int(n);
}

int op_write(const char* path, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
  const VolumeEntry* e = entry_of(path);
  if (!e) return -ENOENT;
  volume().throttle.pass(size);
  OpenFile& open_file = *reinterpret_cast<OpenFile*>(fi->fh);
  bool continues = offset > 0 && open_file.written_to == uint64_t(offset);
  long n = volume().device.write(e->file, uint64_t(offset), reinterpret_cast<const uint8_t*>(buf), size, continues);
  if (n > 0) open_file.written_to = uint64_t(offset) + uint64_t(n);
  return int(n);
}

int op_release(const char*, fuse_file_info* fi) {
  delete reinterpret_cast<OpenFile*>(fi->fh);
  return 0;
}

const fuse_operations kOperations = [] {
  fuse_operations ops{};
  ops.init = op_init;
  ops.getattr = op_getattr;
  ops.readdir = op_readdir;
  ops.open = op_open;
  ops.create = op_create;
  ops.truncate = op_truncate;
  ops.read = op_read;
  ops.write = op_write;
  ops.release = op_release;
  return ops;
}();

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

int run(int argc, char** argv) {
  if (answer_standard_option(argc, argv, "z64sim", kUsage)) return 0;
  Options options;
  std::string error;
  if (!parse_options(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    fprintf(stderr, "z64sim: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options.help) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (!options.write_demo_rom.empty() || !options.write_demo_save.empty()) {
    bool ok = (options.write_demo_rom.empty() || write_file(options.write_demo_rom, demo_rom())) &&
              (options.write_demo_save.empty() || write_file(options.write_demo_save, demo_save()));
    if (!ok) fprintf(stderr, "z64sim: cannot write the demo image\n");
    if (!ok || options.mountpoint.empty()) return ok ? 0 : 1;
  }
  Volume vol(options.rate);
  if (!vol.device.start(options.device, error)) {
    fprintf(stderr, "z64sim: %s\n", error.c_str());
    return 1;
  }
  // Single-threaded, so requests are served in the order they arrive; auto_unmount lets a
  // killed daemon leave no mount behind.
  std::vector<std::string> fuse_args = {argv[0], "-s", "-o", "auto_unmount,fsname=z64sim,subtype=z64sim",
                                        options.mountpoint};
  if (options.foreground) fuse_args.push_back("-f");
  std::vector<char*> fuse_argv;
  for (std::string& a : fuse_args) fuse_argv.push_back(&a[0]);
  return fuse_main(int(fuse_argv.size()), fuse_argv.data(), &kOperations, &vol);
}

}  // namespace
}  // namespace z64sim

int main(int argc, char** argv) { return z64sim::run(argc, argv); }
