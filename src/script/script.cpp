#include "script.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "flash_job.h"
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

// One message of a VM to its owner's log, cut at kMessageLimit bytes. The report of the error a
// cancelled job raises to stop its script is dropped: it would only show the user a call stack.
void vprint_to_owner(HSQUIRRELVM v, bool error, const SQChar* format, va_list args) {
  auto* owner = static_cast<ScriptJob*>(sq_getforeignptr(v));
  if (!owner || (error && owner->stopped)) return;
  char text[kMessageSize] = {};
  vsnprintf(text, kMessageLimit, format, args);
  owner->print(text);
}

void format_error(HSQUIRRELVM v, const SQChar* format, ...) {
  va_list args;
  va_start(args, format);
  vprint_to_owner(v, true, format, args);
  va_end(args);
}
}  // namespace

HSQUIRRELVM qr_open(ScriptJob* owner) {
  HSQUIRRELVM v = sq_open(kStackSize);
  if (owner) {
    sq_setforeignptr(v, owner);
    sq_setprintfunc(v, format_message, format_error);
  } else {
    sq_setprintfunc(v, qr_callback, qr_callback);
  }
  sq_pushroottable(v);
  sqstd_seterrorhandlers(v);
  sqstd_register_iolib(v);
  return v;
}

void format_message(HSQUIRRELVM v, const SQChar* format, ...) {
  va_list args;
  va_start(args, format);
  vprint_to_owner(v, false, format, args);
  va_end(args);
}

void qr_callback(HSQUIRRELVM, const SQChar*, ...) {}

void qr_function_register_global(HSQUIRRELVM v, const SQChar* name, SQFUNCTION function) {
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  sq_newclosure(v, function, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
}

SQRESULT qr_call(HSQUIRRELVM v, const SQChar* name, ScriptJob* handle, int count, ...) {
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
std::string number(int64_t value) { return std::to_string(value); }

std::string hex(uint64_t value, int width) {
  char text[24];
  snprintf(text, sizeof text, "%0*llx", width, static_cast<unsigned long long>(value));
  return text;
}

bool has_function(HSQUIRRELVM v, const SQChar* name) {
  SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, name, -1);
  bool found = SQ_SUCCEEDED(sq_get(v, -2)) && sq_gettype(v, -1) == OT_CLOSURE;
  sq_settop(v, top);
  return found;
}

// Calls the entry function with a fresh buffer position; true when it returned without an error.
bool call_entry(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& s) {
  SQInteger size = job->*(s.size);
  job->position = 0;
  return SQ_SUCCEEDED(qr_call(v, s.entry, job, 2, size, size));
}

// Whether the entry function's transfers filled or emptied the whole buffer: bytes it never
// moved must not pass for cartridge data.
bool moved_all(ScriptJob* job, const ScriptKind& s) {
  if (job->position == job->*(s.size)) return true;
  job->report(s.short_line, {number(job->position), number(job->*(s.size))});
  return false;
}

bool run_entry(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& s) { return call_entry(v, job, s) && moved_all(job, s); }

// The start line, the transfer, the finish line; false when the script lacks the entry function.
template <class Transfer>
bool between_lines(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& s, Transfer transfer) {
  if (!script_has_entry(v, job, s.entry)) return false;
  job->report(s.start_line);
  bool ok = transfer();
  job->report(s.finish_line);
  return ok;
}

// The runner of the ROM reading kind: the entry function once, between its lines.
bool run_transfer(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& s) {
  return between_lines(v, job, s, [&] { return call_entry(v, job, s); }) && moved_all(job, s);
}

// Runs the script's save reader (the write kind's reader) into dest (ram_size bytes) instead of
// the job's buffer.
bool read_save_into(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& reader, unsigned char* dest) {
  unsigned char* own = job->buffer;
  job->buffer = dest;
  bool read = run_entry(v, job, reader);
  job->buffer = own;
  return read;
}

// A bad contact flips a bit now and then, and a save read once would pass it on: into the file of a save read,
// and into a save write's copy of the old save, the one kept and written back when the write fails. So the
// job reads the save twice through the script's reader, whatever the script does, and the two must agree.
bool read_save_twice(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& reader, unsigned char* dest) {
  std::vector<unsigned char> again(size_t(job->ram_size));
  if (!read_save_into(v, job, reader, dest) || !read_save_into(v, job, reader, again.data())) return false;
  const auto differs = std::mismatch(again.begin(), again.end(), dest).first;
  if (differs == again.end()) return true;
  job->report("The save does not read the same twice: byte 0x%1 read again is not the byte read first. Nothing "
              "was written. Clean the cartridge's contacts, reseat it and try again.",
              {hex(uint64_t(differs - again.begin()), 5)});
  return false;
}

// The runner of the save reading kinds: the save read twice, between the entry function's lines.
bool run_save_read(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& s) {
  return between_lines(v, job, s, [&] { return read_save_twice(v, job, s, job->buffer); });
}

bool same_save(ScriptJob* job, const std::vector<unsigned char>& expected, const std::vector<unsigned char>& read) {
  const auto differs = std::mismatch(expected.begin(), expected.end(), read.begin()).first;
  if (differs == expected.end()) return true;
  const auto offset = size_t(differs - expected.begin());
  job->report("Save verify error at offset 0x%1: wrote 0x%2, read 0x%3.",
              {hex(offset, 0), hex(expected[offset], 2), hex(read[offset], 2)});
  return false;
}

// Calls the save writer with save in the job's buffer: a copy, since the script may write into
// the buffer.
bool write_save(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& s, const std::vector<unsigned char>& save) {
  std::copy(save.begin(), save.end(), job->buffer);
  return call_entry(v, job, s) && moved_all(job, s);
}

// Whether the cartridge's save reads back, through reader, as save.
bool reads_back(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& reader, const std::vector<unsigned char>& save) {
  std::vector<unsigned char> check(save.size());
  return read_save_into(v, job, reader, check.data()) && same_save(job, save, check);
}

// How often the old save is written back before the job gives up on it.
constexpr int kRestoreAttempts = 3;

// Writes the file's bytes as the cartridge's save and reads them back. The save found before is
// read first and kept, by the job as a file and here: when the write fails, does not take or the
// job is cancelled meanwhile, it is written back, so the cartridge never keeps a save that is part
// new and part old. A cancel request waits from the first byte written to the last byte checked.
bool write_save_verified(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& s) {
  const ScriptKind& reader = *s.reader;
  // Refused before anything is written: a save write that cannot be read back is never a success.
  if (!has_function(v, reader.entry)) {
    job->report("The script has no %1 function to read the written save back.", {reader.entry});
    return false;
  }
  if (!script_has_entry(v, job, s.entry)) return false;
  // What is compared with the read-back: the file's bytes, where no script reaches them.
  const std::vector<unsigned char> wanted(job->buffer, job->buffer + job->ram_size);
  std::vector<unsigned char> before(wanted.size());
  job->save_state = ScriptJob::SaveState::kUntouched;
  job->report("Reading the save on the cartridge...");
  if (!read_save_twice(v, job, reader, before.data())) return false;  // nothing written yet
  if (!job->keep_old_save(before.data(), before.size())) return false;

  job->hold_cancel = true;
  job->save_state = ScriptJob::SaveState::kUnknown;
  job->report(s.start_line);
  bool wrote = write_save(v, job, s, wanted);
  job->report(s.finish_line);
  bool verified = false;
  if (wrote) {
    job->report("Verifying save...");
    verified = reads_back(v, job, reader, wanted);
    if (verified) job->report("Save verified.");
  }
  if (verified && !job->cancel_requested()) {
    job->hold_cancel = false;
    job->save_state = ScriptJob::SaveState::kNew;
    return true;
  }

  // Judged by what reads back, not by what the write reported. A failure while the old save goes
  // back (a loose contact, a flash step that did not complete) is tried again: a save left half
  // written is the one loss a collector cannot undo.
  bool restored = false;
  for (int attempt = 1; attempt <= kRestoreAttempts && !restored; ++attempt) {
    if (attempt == 1)
      job->report("Writing the previous save back...");
    else
      job->report("Writing the previous save back again (%1 of %2)...",
                  {std::to_string(attempt), std::to_string(kRestoreAttempts)});
    write_save(v, job, s, before);
    restored = reads_back(v, job, reader, before);
  }
  job->save_state = restored ? ScriptJob::SaveState::kPrevious : ScriptJob::SaveState::kUnknown;
  job->report(restored ? "The cartridge keeps its previous save." : "The previous save could not be written back.");
  job->hold_cancel = false;
  return false;
}

const ScriptNative kReadNatives[] = {{"cpu_read", real_n64_cpu_read}};
// A save is read twice and the reads compared: a bad contact must not reach the file, nor the
// copy of the old save that a failed write puts back.
// A save write reads the cartridge's save through the script's own save reader.
const ScriptNative kSaveWriteNatives[] = {{"cpu_write", real_n64_cpu_buffer_write}, {"cpu_read", real_n64_cpu_read}};
const ScriptNative kFlashNatives[] = {
    {"cpu_write", real_gb_cpu_write}, {"rom_write", real_gb_rom_write}, {"rom_flash_cfg", real_gb_flash_cfg}};
const char kScriptReadShort[] = "The script read %1 of %2 bytes.";
const char kScriptWriteShort[] = "The script wrote %1 of %2 bytes.";

// A FlashRAM save is read in read-array mode and read again, split otherwise, to compare; its
// status and silicon ID are peeked and its command register is written with word writes.
const ScriptNative kFlashRamReadNatives[] = {{"cpu_read", real_n64_cpu_read},
                                             {"cpu_compare", real_n64_cpu_compare},
                                             {"cpu_write_words", real_n64_cpu_write},
                                             {"cpu_peek", real_n64_cpu_peek}};
const ScriptNative kFlashRamWriteNatives[] = {{"cpu_write", real_n64_cpu_buffer_write},
                                              {"cpu_read", real_n64_cpu_read},
                                              {"cpu_compare", real_n64_cpu_compare},
                                              {"cpu_write_words", real_n64_cpu_write},
                                              {"cpu_peek", real_n64_cpu_peek}};

// A script written for SRAM alone is refused on a FlashRAM cartridge before anything is sent.
bool has_flashram_functions(HSQUIRRELVM v, ScriptJob* job, std::initializer_list<const char*> entries) {
  for (const char* entry : entries) {
    if (has_function(v, entry)) continue;
    job->report("The script has no %1 function: it cannot transfer a FlashRAM save.", {entry});
    return false;
  }
  return true;
}

bool run_flashram_read(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& s) {
  return has_flashram_functions(v, job, {s.entry}) && run_save_read(v, job, s);
}

bool run_flashram_write(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& s) {
  return has_flashram_functions(v, job, {s.reader->entry, s.entry}) && write_save_verified(v, job, s);
}
}  // namespace

// Each: natives, their count, runner, entry function, start and finish lines, size, short line.
const ScriptKind kScriptRomDump{
    kReadNatives, 1, run_transfer, "cpu_dump", "Start dump rom...", "Dump rom finish.", &ScriptJob::data_size,
    kScriptReadShort, nullptr};
const ScriptKind kScriptSaveRead{
    kReadNatives, 1, run_save_read, "save_dump", "Start dump save...", "Dump save finish.", &ScriptJob::ram_size,
    kScriptReadShort, nullptr};
const ScriptKind kScriptSaveWrite{
    kSaveWriteNatives, 2, write_save_verified, "save_write", "Start write save...", "Write save finish.",
    &ScriptJob::ram_size, kScriptWriteShort, &kScriptSaveRead};
// The flash runner logs its own lines around "cpu_erase" and "cpu_flash".
const ScriptKind kScriptFlashRom{
    kFlashNatives, 3, flash_rom_execute, "cpu_flash", "Start flash ROM...", "Flash ROM finish.",
    &ScriptJob::data_size, nullptr, nullptr};
const ScriptKind kScriptFlashRamRead{
    kFlashRamReadNatives, 4, run_flashram_read, "flashram_dump", "Start dump save...", "Dump save finish.",
    &ScriptJob::ram_size, kScriptReadShort, nullptr};
const ScriptKind kScriptFlashRamWrite{
    kFlashRamWriteNatives, 5, run_flashram_write, "flashram_write", "Start write save...", "Write save finish.",
    &ScriptJob::ram_size, kScriptWriteShort, &kScriptFlashRamRead};

bool script_has_entry(HSQUIRRELVM v, ScriptJob* job, const char* entry) {
  if (has_function(v, entry)) return true;
  job->report("The script has no %1 function.", {entry});
  return false;
}

bool script_dump_execute(ScriptJob* job, const ScriptKind& kind, const std::string& script_path) {
  HSQUIRRELVM v = qr_open(job);
  for (int i = 0; i < kind.native_count; ++i) qr_function_register_global(v, kind.natives[i].name, kind.natives[i].native);
  bool ok = script_dump_execute_helper(v, job, kind, script_path);
  qr_close(v);
  return ok;
}

bool script_dump_execute_helper(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& kind, const std::string& script_path) {
  if (SQ_FAILED(sqstd_dofile(v, script_path.c_str(), SQFalse, SQTrue))) {
    job->report("dump core script error\n");
    return false;
  }
  return kind.run(v, job, kind);
}
