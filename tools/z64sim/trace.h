// The simulator's trace: one text line per command sector, per read and per rejected request.
#pragma once
#include <cstdio>
#include <string>

namespace z64sim {

// Lines go out flushed, so a test can read the trace while the volume is still mounted.
// Not thread-safe by itself: the device writes it under its own lock.
class Trace {
 public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // Appends to path; false (and no tracing) when it cannot be opened.
  bool open(const std::string& path);
  bool enabled() const { return file_ != nullptr; }
  void line(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  FILE* file_ = nullptr;
};

}  // namespace z64sim
