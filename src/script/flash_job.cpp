#include "flash_job.h"

#include <chrono>
#include <thread>

#include "slots.h"

namespace {
constexpr int kErasePollMs = 1000;
constexpr unsigned char kErasedByte = 0xFF;

// Polls the first byte once a second until the chip reads erased; false when the job is
// cancelled, or at once when the Game Boy read slot was never filled.
bool erase_wait(ScriptJob* job) {
  if (!p_gb_cpu_read) {
    job->report("bus operation not available");
    return false;
  }
  for (;;) {
    QSleep(kErasePollMs);
    // A failed read proves nothing about the chip: only a delivered 0xFF ends the wait.
    unsigned char first = 0;
    if (p_gb_cpu_read(0, &first, 1) > 0 && first == kErasedByte) return true;
    if (job->cancel_requested()) return false;
  }
}
}  // namespace

void QSleep(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

bool flash_rom_execute(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& kind) {
  // Without its erase function the wait could only end in a cancel.
  if (!script_has_entry(v, job, "cpu_erase") || !script_has_entry(v, job, kind.entry)) return false;
  job->report("Start erase flash chip...");
  // Whether the erase call succeeded is not looked at: the wait tells.
  qr_call(v, "cpu_erase", job, 2, SQInteger(job->data_size), SQInteger(job->erase_param));
  if (!erase_wait(job)) return false;
  job->report("Erase flash chip finish.");
  job->report(kind.start_line);
  const SQInteger size = job->*(kind.size);
  bool ok = SQ_SUCCEEDED(qr_call(v, kind.entry, job, 2, size, size));
  job->report(kind.finish_line);
  return ok;
}
