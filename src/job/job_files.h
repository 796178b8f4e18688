// Thin wrappers over QFile for the job's input file; paths are 8-bit UTF-8 texts.
#pragma once
#include <QFile>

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
