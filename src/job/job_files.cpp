#include "job_files.h"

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
