// The job's files: thin wrappers over QFile for its input file, and the output file of a reading
// job. Paths are bytes, handed to the system unchanged whatever their encoding.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <utility>

// Each open returns an owned handle, or null when the file cannot be opened (errno says why; a
// directory is no file).
QFile* open_file(const char* path);
QFile* open_file_read(const char* path);
// The count moved, negative on error.
qint64 read_file(QFile* file, unsigned char* destination, uint32_t length);
qint64 write_file(QFile* file, const unsigned char* source, uint32_t length);
qint64 file_size_read(QFile* file);
// The size of the file at path; 0 when there is none.
qint64 file_size_at(const char* path);
// Close the file and release the handle.
void close_file(QFile* file);
void close_file_read(QFile* file);

// The file a job produces. Until commit it has no name a user sees: it is an unnamed file in the
// target's directory (O_TMPFILE), linked under a hidden name and renamed over the target only once
// it is whole on the disk. A job that fails (device error, disk full, interruption) or a process
// killed outright leaves no partial file, and any earlier file under the name stays untouched.
// Where the file system refuses unnamed files, or Z64_NO_TMPFILE is set in the environment, the
// file is written under a hidden name of fixed length carrying the writer's process id; a later
// output into the same directory removes such names once their process is gone.
class OutputFile {
 public:
  explicit OutputFile(QByteArray target) : target_(std::move(target)) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file; created before the transfer, so a path that cannot be written fails at
  // once. `reserve` bytes are set aside on the disk then, so a disk too full for them fails at
  // once too (where the file system cannot set space aside, the commit finds out). On failure
  // reason says why.
  bool create(QString& reason, size_t reserve = 0);
  // What commit does with a file already under the target's name.
  enum class Existing { kReplace, kKeep };
  // Writes all bytes, flushes them to the disk and puts the file under the target's name: over
  // a file that is there, or (kKeep, for a file that must never overwrite one, as a backup)
  // failing with "File exists" when there is one.
  bool commit(const unsigned char* data, size_t length, QString& reason, Existing existing = Existing::kReplace);

 private:
  void discard();
  bool link_hidden();
  bool put_under_name(Existing existing) const;

  QByteArray target_;
  QByteArray name_;    // the target's last component
  QByteArray hidden_;  // the hidden name in the directory, once the file has one
  int dir_ = -1;
  int fd_ = -1;
};

// Removes the hidden file of the output being written, if it has one. Async-signal-safe: a front
// end may call it from a signal handler just before the process ends.
void discard_pending_output();
