#include "flash_job.h"

#include <QElapsedTimer>
#include <QThread>

#include "job_signals.h"
#include "slots.h"

namespace {
constexpr int kErasePollMs = 1000;
constexpr unsigned char kErasedByte = 0xFF;

// Polls the first byte once a second until the chip reads erased; false when the job is
// cancelled, or at once when the Game Boy read slot was never filled.
bool erase_wait(FamicomThread* job) {
  if (!p_gb_cpu_read) {
    job_log(job, job_tr("bus operation not available"));
    return false;
  }
  for (;;) {
    QSleep(kErasePollMs);
    // A failed read proves nothing about the chip: only a delivered 0xFF ends the wait.
    unsigned char first = 0;
    if (p_gb_cpu_read(0, &first, 1) > 0 && first == kErasedByte) return true;
    if (job->cancel_flag.load() == 1) return false;
  }
}
}  // namespace

void QSleep(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QThread::yieldCurrentThread();
}

void register_flash_natives(HSQUIRRELVM v) {
  qr_function_register_global(v, "cpu_write", real_gb_cpu_write);
  qr_function_register_global(v, "rom_write", real_gb_rom_write);
  qr_function_register_global(v, "rom_flash_cfg", real_gb_flash_cfg);
}

bool flash_rom_execute(HSQUIRRELVM v, FamicomThread* job) {
  job_log(job, job_tr("Start erase flash chip..."));
  // Whether the erase call succeeded is not looked at: the wait tells.
  qr_call(v, "cpu_erase", job, 2, SQInteger(job->data_size), SQInteger(job->erase_param));
  if (!erase_wait(job)) return false;
  job_log(job, job_tr("Erase flash chip finish."));
  job_log(job, job_tr("Start flash ROM..."));
  bool ok = SQ_SUCCEEDED(qr_call(v, "cpu_flash", job, 2, SQInteger(job->data_size), SQInteger(job->data_size)));
  job_log(job, job_tr("Flash ROM finish."));
  return ok;
}
