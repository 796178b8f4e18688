#include "job_files.h"

#include <QRandomGenerator>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
QFile* open_with(const char* path, int flags, QIODevice::OpenMode mode) {
  int fd = open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  // A directory opens for reading, but holds no bytes to read.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return nullptr;
  }
  auto* file = new QFile;
  if (file->open(fd, mode, QFileDevice::AutoCloseHandle)) return file;
  close(fd);
  delete file;
  return nullptr;
}
}  // namespace

QFile* open_file(const char* path) { return open_with(path, O_WRONLY | O_CREAT | O_TRUNC, QIODevice::WriteOnly); }
QFile* open_file_read(const char* path) { return open_with(path, O_RDONLY, QIODevice::ReadOnly); }

qint64 read_file(QFile* file, unsigned char* destination, uint32_t length) {
  return file->read(reinterpret_cast<char*>(destination), length);
}

qint64 write_file(QFile* file, const unsigned char* source, uint32_t length) {
  return file->write(reinterpret_cast<const char*>(source), length);
}

qint64 file_size_read(QFile* file) { return file->size(); }

qint64 file_size_at(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? qint64(st.st_size) : 0;
}

void close_file(QFile* file) {
  file->close();
  delete file;
}

void close_file_read(QFile* file) { close_file(file); }

namespace {
// Hidden names are ".z64aradad-PPPPPPPP-RRRRRRRR.part": the writer's process id and a random
// number, in hex. Their length is fixed, so any target name the file system takes can be written.
constexpr char kHiddenPrefix[] = ".z64aradad-";
constexpr char kHiddenSuffix[] = ".part";
constexpr size_t kHexDigits = 8;
constexpr size_t kPrefixLength = sizeof kHiddenPrefix - 1;
constexpr size_t kSuffixLength = sizeof kHiddenSuffix - 1;
constexpr size_t kHiddenLength = kPrefixLength + kHexDigits + 1 + kHexDigits + kSuffixLength;
constexpr int kNameAttempts = 100;

QByteArray hidden_name() {
  char name[kHiddenLength + 1];
  snprintf(name, sizeof name, "%s%08x-%08x%s", kHiddenPrefix, unsigned(getpid()),
           unsigned(QRandomGenerator::global()->generate()), kHiddenSuffix);
  return QByteArray(name, int(kHiddenLength));
}

bool is_hex(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) return false;
  return true;
}

// The process id in a name of our pattern, 0 for any other name.
pid_t hidden_owner(const char* name) {
  if (strlen(name) != kHiddenLength || memcmp(name, kHiddenPrefix, kPrefixLength) != 0) return 0;
  const char* pid = name + kPrefixLength;
  const char* random = pid + kHexDigits + 1;
  if (!is_hex(pid, kHexDigits) || pid[kHexDigits] != '-' || !is_hex(random, kHexDigits) ||
      memcmp(random + kHexDigits, kHiddenSuffix, kSuffixLength) != 0)
    return 0;
  char digits[kHexDigits + 1] = {};
  memcpy(digits, pid, kHexDigits);
  return pid_t(strtoul(digits, nullptr, 16));
}

// Removes the hidden files that writers which are gone left in the directory. A file is taken only
// when its process is dead here and nobody holds its lock: a writer on another machine sharing
// the directory keeps its own.
void remove_stale_hidden(int dir) {
  int listing = dup(dir);
  DIR* d = listing < 0 ? nullptr : fdopendir(listing);
  if (!d) {
    if (listing >= 0) close(listing);
    return;
  }
  while (dirent* entry = readdir(d)) {
    pid_t owner = hidden_owner(entry->d_name);
    if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    int fd = openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlinkat(dir, entry->d_name, 0);
    close(fd);
  }
  closedir(d);
}

bool tmpfile_switched_off() {
  const char* off = getenv("Z64_NO_TMPFILE");
  return off && *off;
}

// The hidden file of the output being written, for discard_pending_output; one job at a time.
std::atomic<int> g_pending_dir{-1};
char g_pending_name[kHiddenLength + 1];

void set_pending(int dir, const QByteArray& name) {
  g_pending_dir.store(-1);  // no name while it changes
  if (name.isEmpty()) return;
  memcpy(g_pending_name, name.constData(), kHiddenLength + 1);
  g_pending_dir.store(dir);
}

QString errno_text(int error) { return QString::fromLocal8Bit(strerror(error)); }

bool write_all(int fd, const unsigned char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so one is supplied for commit to report.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    data += n;
    length -= size_t(n);
  }
  return true;
}

// Runs a system call, and on failure keeps its errno in reason.
bool succeeded(bool ok, QString& reason) {
  if (!ok) reason = errno_text(errno);
  return ok;
}
}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(QString& reason, size_t reserve) {
  discard();
  int slash = target_.lastIndexOf('/');
  QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target_.left(slash);
  name_ = target_.mid(slash + 1);
  dir_ = open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (!succeeded(dir_ >= 0, reason)) return false;
  // The name is tried now: the unnamed file gets it only at the end, after the whole transfer.
  struct stat st;
  bool exists = fstatat(dir_, name_.constData(), &st, 0) == 0;
  if (!exists && errno != ENOENT && !name_.isEmpty()) return succeeded(false, reason);
  if (name_.isEmpty() || name_ == "." || name_ == ".." || (exists && S_ISDIR(st.st_mode))) {
    errno = EISDIR;
    return succeeded(false, reason);
  }
  // The file would take the name of a device or a pipe (a dump into /dev/null would replace the
  // device with a plain file): only a plain file is ever replaced.
  if (exists && !S_ISREG(st.st_mode)) {
    reason = QStringLiteral("not a regular file");
    return false;
  }
  remove_stale_hidden(dir_);

  if (!tmpfile_switched_off()) {
    fd_ = openat(dir_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR) return succeeded(false, reason);
  }
  for (int attempt = 0; fd_ < 0 && attempt < kNameAttempts; ++attempt) {
    hidden_ = hidden_name();
    fd_ = openat(dir_, hidden_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    hidden_.clear();
    return succeeded(false, reason);
  }
  // Held while the file is written: it tells a later run that the hidden name is still in use.
  flock(fd_, LOCK_EX | LOCK_NB);
  set_pending(dir_, hidden_);
  if (reserve > 0) {
    const int error = posix_fallocate(fd_, 0, off_t(reserve));
    if (error == ENOSPC || error == EFBIG || error == EDQUOT) {
      discard();
      errno = error;
      return succeeded(false, reason);
    }
  }
  return true;
}

// Gives the unnamed file a hidden name. Through /proc, which needs no privilege; AT_EMPTY_PATH
// where /proc is missing.
bool OutputFile::link_hidden() {
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    hidden_ = hidden_name();
    int linked = linkat(AT_FDCWD, self, dir_, hidden_.constData(), AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT) linked = linkat(fd_, "", dir_, hidden_.constData(), AT_EMPTY_PATH);
    if (linked == 0) {
      set_pending(dir_, hidden_);
      return true;
    }
    if (errno != EEXIST) break;
  }
  hidden_.clear();
  return false;
}

// A link never replaces a name; a rename does.
bool OutputFile::put_under_name(Existing existing) const {
  return existing == Existing::kKeep ? linkat(dir_, hidden_.constData(), dir_, name_.constData(), 0) == 0
                                     : renameat(dir_, hidden_.constData(), dir_, name_.constData()) == 0;
}

bool OutputFile::commit(const unsigned char* data, size_t length, QString& reason, Existing existing) {
  if (fd_ < 0) return false;
  bool ok = succeeded(write_all(fd_, data, length) && fsync(fd_) == 0, reason) &&
            succeeded(!hidden_.isEmpty() || link_hidden(), reason) && succeeded(put_under_name(existing), reason);
  if (!ok) {
    discard();
    return false;
  }
  set_pending(-1, QByteArray());
  // Linked under the name, the hidden one goes; renamed, it is gone already.
  if (existing == Existing::kKeep) unlinkat(dir_, hidden_.constData(), 0);
  hidden_.clear();
  // The new name is on the disk only once the directory holding it is.
  fsync(dir_);
  discard();
  return true;
}

void OutputFile::discard() {
  set_pending(-1, QByteArray());
  if (!hidden_.isEmpty()) unlinkat(dir_, hidden_.constData(), 0);
  hidden_.clear();
  if (fd_ >= 0) close(fd_);
  if (dir_ >= 0) close(dir_);
  fd_ = dir_ = -1;
}

void discard_pending_output() {
  int dir = g_pending_dir.load();
  if (dir >= 0) unlinkat(dir, g_pending_name, 0);
}
