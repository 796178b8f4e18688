#include "script.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "flash_job.h"
#include "job_signals.h"
#include "sqstdaux.h"
#include "sqstdio.h"

namespace {
constexpr SQInteger kStackSize = 1024;
constexpr size_t kMessageSize = 1024;
// vsnprintf is told one byte less than the buffer holds: at most 1022 bytes of text remain.
constexpr size_t kMessageLimit = kMessageSize - 1;

// Positions of a native's arguments on the VM stack.
constexpr SQInteger kHandleArg = 2;
constexpr SQInteger kFirstIntegerArg = 3;

SQRESULT raise(HSQUIRRELVM v, const char* message) { return sq_throwerror(v, message); }
}  // namespace

HSQUIRRELVM qr_open(FamicomThread* owner) {
  HSQUIRRELVM v = sq_open(kStackSize);
  if (owner) {
    sq_setforeignptr(v, owner);
    sq_setprintfunc(v, format_message, format_message);
  } else {
    sq_setprintfunc(v, qr_callback, qr_callback);
  }
  sq_pushroottable(v);
  sqstd_seterrorhandlers(v);
  sqstd_register_iolib(v);
  return v;
}

void format_message(HSQUIRRELVM v, const SQChar* format, ...) {
  char text[kMessageSize] = {};
  auto* owner = static_cast<FamicomThread*>(sq_getforeignptr(v));
  va_list args;
  va_start(args, format);
  vsnprintf(text, kMessageLimit, format, args);
  va_end(args);
  if (owner) job_log(owner, QString::fromUtf8(text));
}

void qr_callback(HSQUIRRELVM, const SQChar*, ...) {}

void qr_function_register_global(HSQUIRRELVM v, const SQChar* name, SQFUNCTION function) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_newclosure(v, function, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}

SQRESULT qr_call(HSQUIRRELVM v, const SQChar* name, SQUserPointer handle, int count, ...) {
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  if (SQ_FAILED(sq_get(v, -2))) {
    sq_settop(v, top);
    return SQ_ERROR;
  }
  sq_pushroottable(v);
  sq_pushuserpointer(v, handle);
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; ++i) sq_pushinteger(v, va_arg(args, SQInteger));
  va_end(args);
  SQRESULT result = sq_call(v, count + 2, SQFalse, SQTrue);
  sq_settop(v, top);
  return result;
}

void qr_close(HSQUIRRELVM v) {
  sq_pop(v, 1);
  sq_close(v);
}

bool qr_long_get(HSQUIRRELVM v, SQInteger index, SQInteger* out) {
  if (sq_gettype(v, index) != OT_INTEGER) return false;
  sq_getinteger(v, index, out);
  return true;
}

SQRESULT qr_argument_get(HSQUIRRELVM v, int count, ...) {
  if (sq_gettop(v) != count + kFirstIntegerArg - 1) return raise(v, "argument number error");
  va_list args;
  va_start(args, count);
  SQRESULT result = SQ_OK;
  for (int i = 0; i < count; ++i) {
    if (!qr_long_get(v, kFirstIntegerArg + i, va_arg(args, SQInteger*))) {
      result = raise(v, "argument type error");
      break;
    }
  }
  va_end(args);
  return result;
}

SQRESULT qr_userpointer_get(HSQUIRRELVM v, SQUserPointer* out) {
  if (sq_gettop(v) < kHandleArg || sq_gettype(v, kHandleArg) != OT_USERPOINTER)
    return raise(v, "1st argument must be d (userpointer)");
  sq_getuserpointer(v, kHandleArg, out);
  return SQ_OK;
}

namespace {
// What each job kind registers and calls: the natives under their script names and one entry function.
struct JobScript {
  int32_t kind;
  const char* native_name;
  SQFUNCTION native;
  const char* start_line;
  const char* entry;
  const char* finish_line;
  int32_t FamicomThread::*size;  // both integers of the entry function, and the bytes it must move
  const char* short_line;        // when the entry function moved fewer bytes
};

const JobScript kJobScripts[] = {
    {kJobDumpRom, "cpu_read", real_n64_cpu_read, QT_TRANSLATE_NOOP("FamicomThread", "Start dump rom..."), "cpu_dump",
     QT_TRANSLATE_NOOP("FamicomThread", "Dump rom finish."), &FamicomThread::data_size,
     QT_TRANSLATE_NOOP("FamicomThread", "The script read %1 of %2 bytes.")},
    {kJobReadSave, "cpu_read", real_n64_cpu_read, QT_TRANSLATE_NOOP("FamicomThread", "Start dump save..."), "save_dump",
     QT_TRANSLATE_NOOP("FamicomThread", "Dump save finish."), &FamicomThread::ram_size,
     QT_TRANSLATE_NOOP("FamicomThread", "The script read %1 of %2 bytes.")},
    {kJobWriteSave, "cpu_write", real_n64_cpu_buffer_write, QT_TRANSLATE_NOOP("FamicomThread", "Start write save..."),
     "save_write", QT_TRANSLATE_NOOP("FamicomThread", "Write save finish."), &FamicomThread::ram_size,
     QT_TRANSLATE_NOOP("FamicomThread", "The script wrote %1 of %2 bytes.")},
};
// A save write reads the cartridge's save through the script's own save reader.
const JobScript& kSaveReadBack = kJobScripts[1];

const JobScript* job_script(int32_t kind) {
  for (const JobScript& s : kJobScripts)
    if (s.kind == kind) return &s;
  return nullptr;
}

bool known_kind(int32_t kind) { return kind >= kJobDumpRom && kind <= kJobWriteSave; }

bool has_function(HSQUIRRELVM v, const SQChar* name) {
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  bool found = SQ_SUCCEEDED(sq_get(v, -2)) && sq_gettype(v, -1) == OT_CLOSURE;
  sq_settop(v, top);
  return found;
}

// Calls the entry function with a fresh buffer position; true when it returned without an error.
bool call_entry(HSQUIRRELVM v, FamicomThread* job, const JobScript& s) {
  SQInteger size = job->*(s.size);
  job->position = 0;
  return SQ_SUCCEEDED(qr_call(v, s.entry, job, 2, size, size));
}

// Whether the entry function's transfers filled or emptied the whole buffer: bytes it never
// moved must not pass for cartridge data.
bool moved_all(FamicomThread* job, const JobScript& s) {
  if (job->position == job->*(s.size)) return true;
  job_log(job, job_tr(s.short_line).arg(job->position).arg(job->*(s.size)));
  return false;
}

bool run_entry(HSQUIRRELVM v, FamicomThread* job, const JobScript& s) {
  return call_entry(v, job, s) && moved_all(job, s);
}

// Runs the script's save reader into dest (ram_size bytes) instead of the job's buffer.
bool read_save_into(HSQUIRRELVM v, FamicomThread* job, unsigned char* dest) {
  unsigned char* own = job->buffer;
  job->buffer = dest;
  bool read = run_entry(v, job, kSaveReadBack);
  job->buffer = own;
  return read;
}

bool same_save(FamicomThread* job, const unsigned char* expected, const unsigned char* read) {
  const auto size = size_t(job->ram_size);
  const auto* differs = std::mismatch(expected, expected + size, read).first;
  if (differs == expected + size) return true;
  const auto offset = size_t(differs - expected);
  job_log(job, job_tr("Save verify error at offset 0x%1: wrote 0x%2, read 0x%3.")
                   .arg(offset, 0, 16)
                   .arg(unsigned(expected[offset]), 2, 16, QChar('0'))
                   .arg(unsigned(read[offset]), 2, 16, QChar('0')));
  return false;
}

// Writes the job's buffer as the cartridge's save and reads it back. The save found before is
// kept aside: when the write fails or does not take, it is written back, so the cartridge never
// keeps a save that is part new and part old.
bool write_save_verified(HSQUIRRELVM v, FamicomThread* job, const JobScript& s) {
  std::vector<unsigned char> before(size_t(job->ram_size)), check(size_t(job->ram_size));
  unsigned char* incoming = job->buffer;
  job_log(job, job_tr("Reading the save on the cartridge..."));
  if (!read_save_into(v, job, before.data())) return false;  // nothing written yet

  job_log(job, job_tr(s.start_line));
  bool wrote = call_entry(v, job, s);
  job_log(job, job_tr(s.finish_line));
  if (wrote && moved_all(job, s)) {
    job_log(job, job_tr("Verifying save..."));
    if (read_save_into(v, job, check.data()) && same_save(job, incoming, check.data())) {
      job_log(job, job_tr("Save verified."));
      return true;
    }
  }

  job_log(job, job_tr("Writing the previous save back..."));
  job->buffer = before.data();
  run_entry(v, job, s);  // judged by what reads back, not by what the write reported
  job->buffer = incoming;
  bool restored = read_save_into(v, job, check.data()) && same_save(job, before.data(), check.data());
  job_log(job, restored ? job_tr("The cartridge keeps its previous save.")
                        : job_tr("The previous save could not be written back."));
  return false;
}
}  // namespace

bool script_dump_execute(FamicomThread* job) {
  if (!known_kind(job->type)) {
    job_log(job, job_tr("Unknow operate!"));
    return false;
  }
  HSQUIRRELVM v = qr_open(job);
  if (const JobScript* s = job_script(job->type)) qr_function_register_global(v, s->native_name, s->native);
  if (job->type == kJobWriteSave) qr_function_register_global(v, kSaveReadBack.native_name, kSaveReadBack.native);
  if (job->type == kJobFlashRom) register_flash_natives(v);
  bool ok = script_dump_execute_helper(v, job);
  qr_close(v);
  return ok;
}

bool script_dump_execute_helper(HSQUIRRELVM v, FamicomThread* job) {
  if (SQ_FAILED(sqstd_dofile(v, job->script_path.toLocal8Bit().constData(), SQFalse, SQTrue))) {
    job_log(job, job_tr("dump core script error\n"));
    return false;
  }
  if (job->type == kJobFlashRom) return flash_rom_execute(v, job);
  const JobScript* s = job_script(job->type);
  if (!s) return false;
  if (job->type == kJobWriteSave) {
    // Refused before anything is written: a save write that cannot be read back is never a success.
    if (!has_function(v, kSaveReadBack.entry)) {
      job_log(job, job_tr("The script has no %1 function to read the written save back.").arg(kSaveReadBack.entry));
      return false;
    }
    return write_save_verified(v, job, *s);
  }
  job_log(job, job_tr(s->start_line));
  bool ok = call_entry(v, job, *s);
  job_log(job, job_tr(s->finish_line));
  return ok && moved_all(job, *s);
}
