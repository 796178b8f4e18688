/*
 * Appends formatted lines to a file it owns, flushing after each one, and drops them while no file
 * is open.
 */
#include "trace.h"

#include <cstdarg>

namespace z64sim {

Trace::~Trace() {
  if (file_) fclose(file_);
}

bool Trace::open(const std::string& path) {
  if (file_) fclose(file_);
  file_ = fopen(path.c_str(), "a");
  return file_ != nullptr;
}

void Trace::line(const char* format, ...) {
  if (!file_) return;
  va_list args;
  va_start(args, format);
  vfprintf(file_, format, args);
  va_end(args);
  fputc('\n', file_);
  fflush(file_);
}

}  // namespace z64sim
