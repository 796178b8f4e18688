/*
 * Opens, reads and writes plain files through heap-allocated QFile handles, and produces a job's
 * output through a POSIX descriptor, which can be synced before its rename. An OutputFile takes
 * one create and then at most one commit, since commit closes the descriptor whether or not it
 * succeeds. A failed commit and the destructor both end in discard. The temporary's path is held
 * twice, in temp_ and in a global array that discard_pending_output reads without needing the
 * object.
 */
#include "job_files.h"

#include <QRandomGenerator>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
QFile* open_with(const char* path, QIODevice::OpenMode mode) {
  auto* file = new QFile(QString::fromUtf8(path));
  if (file->open(mode)) return file;
  delete file;
  return nullptr;
}
}  // namespace

QFile* open_file(const char* path) { return open_with(path, QIODevice::WriteOnly); }
QFile* open_file_read(const char* path) { return open_with(path, QIODevice::ReadOnly); }

qint64 read_file(QFile* file, unsigned char* destination, uint32_t length) {
  return file->read(reinterpret_cast<char*>(destination), length);
}

qint64 write_file(QFile* file, const unsigned char* source, uint32_t length) {
  return file->write(reinterpret_cast<const char*>(source), length);
}

qint64 file_size_read(QFile* file) { return file->size(); }

void close_file(QFile* file) {
  file->close();
  delete file;
}

void close_file_read(QFile* file) { close_file(file); }

namespace {
// The temporary of the output being written, for discard_pending_output; one job at a time.
constexpr size_t kPendingPathSize = 4096;
char g_pending_output[kPendingPathSize];

void set_pending(const QByteArray& path) {
  g_pending_output[0] = 0;  // no path while it changes
  // A path of 4096 bytes or more is not recorded, as its terminator would not fit.
  if (path.isEmpty() || size_t(path.size()) >= kPendingPathSize) return;
  memcpy(g_pending_output + 1, path.constData() + 1, size_t(path.size()));  // with the terminator
  g_pending_output[0] = path[0];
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

// The rename is on the disk only once the directory holding it is.
void sync_directory_of(const QByteArray& path) {
  int slash = path.lastIndexOf('/');
  // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
  QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
  int fd = open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}
}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::create(QString& reason) {
  const QByteArray target = target_.toLocal8Bit();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = target + "." + QByteArray::number(QRandomGenerator::global()->generate(), 16) + ".part";
    fd_ = open(temp_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL refuses an existing file; only that refusal is worth another random name.
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    reason = errno_text(errno);
    temp_.clear();
    return false;
  }
  set_pending(temp_);
  return true;
}

bool OutputFile::commit(const unsigned char* data, size_t length, QString& reason) {
  if (fd_ < 0) return false;
  bool ok = write_all(fd_, data, length) && fsync(fd_) == 0;
  // Kept before close can overwrite the errno of a failed write or fsync.
  int error = errno;
  // close stands first so that it runs even when ok is already false.
  ok = close(fd_) == 0 && ok;
  fd_ = -1;
  if (ok && rename(temp_.constData(), target_.toLocal8Bit().constData()) != 0) ok = false, error = errno;
  if (!ok) {
    reason = errno_text(error);
    discard();
    return false;
  }
  set_pending(QByteArray());
  // With temp_ empty and fd_ at -1, the destructor's discard has nothing to close or unlink.
  temp_.clear();
  sync_directory_of(target_.toLocal8Bit());
  return true;
}

void OutputFile::discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.isEmpty()) unlink(temp_.constData());
  temp_.clear();
  set_pending(QByteArray());
}

void discard_pending_output() {
  if (g_pending_output[0]) unlink(g_pending_output);
}
