// The job's files: thin wrappers over QFile for its input file (paths are 8-bit UTF-8 texts), and
// the output file of a reading job.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>

// Each open returns an owned handle, or null when the file cannot be opened.
QFile* open_file(const char* path);
QFile* open_file_read(const char* path);
// The count moved, negative on error.
qint64 read_file(QFile* file, unsigned char* destination, uint32_t length);
qint64 write_file(QFile* file, const unsigned char* source, uint32_t length);
qint64 file_size_read(QFile* file);
// Close the file and release the handle.
void close_file(QFile* file);
void close_file_read(QFile* file);

// The file a reading job produces. It is written under a temporary name beside the target and
// renamed over the target only once it is whole on the disk, so a job that fails (device error,
// disk full, interruption) leaves no partial file and any earlier file under the name untouched.
class OutputFile {
 public:
  explicit OutputFile(const QString& target) : target_(target) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary file; created before the transfer, so a path that cannot be written
  // fails at once. On failure reason says why.
  bool create(QString& reason);
  // Writes all bytes, flushes them to the disk and renames the temporary over the target.
  bool commit(const unsigned char* data, size_t length, QString& reason);

 private:
  void discard();

  QString target_;
  QByteArray temp_;  // the temporary's path, local 8-bit encoding
  int fd_ = -1;
};

// Removes the temporary file of the output being written, if any. Async-signal-safe: a front end
// calls it from its SIGINT/SIGTERM handler before the process goes.
void discard_pending_output();
