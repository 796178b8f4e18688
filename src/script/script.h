// The script host: one Squirrel VM per job, the natives that reach the cartridge, and the job's script runner.
#pragma once
#include <cstdint>
#include <string>

#include "script_job.h"
#include "squirrel.h"

// Host. A VM keeps its root table pushed at the bottom of its stack until qr_close.
// The owner receives what the script prints; a VM without one drops it.
HSQUIRRELVM qr_open(ScriptJob* owner);
// Print and error functions of a VM: one log message per call, cut at 1022 bytes; qr_callback drops it.
void format_message(HSQUIRRELVM v, const SQChar* format, ...);
void qr_callback(HSQUIRRELVM v, const SQChar* format, ...);
void qr_function_register_global(HSQUIRRELVM v, const SQChar* name, SQFUNCTION function);
// Calls the root table's function name with the handle and count integers, each passed as an SQInteger.
// -1 when the name is not there; otherwise the status of the call.
SQRESULT qr_call(HSQUIRRELVM v, const SQChar* name, ScriptJob* handle, int count, ...);
void qr_close(HSQUIRRELVM v);

// For natives: arguments sit at 1 this, 2 the job handle, 3 onward the integers.
bool qr_long_get(HSQUIRRELVM v, SQInteger index, SQInteger* out);
// Exactly count integers after the handle, each stored through an SQInteger* argument.
SQRESULT qr_argument_get(HSQUIRRELVM v, int count, ...);
SQRESULT qr_userpointer_get(HSQUIRRELVM v, SQUserPointer* out);

// Natives. Block transfers: (handle, address, length); pair writes: (handle, address, value, ...).
SQInteger real_n64_cpu_read(HSQUIRRELVM v);
SQInteger real_n64_cpu_buffer_write(HSQUIRRELVM v);
SQInteger real_n64_cpu_write(HSQUIRRELVM v);
// (handle, address, count): the first count bytes (1 to 8) of one device read at address, as one
// big-endian integer; the job buffer is not touched. Reads a chip's status or identity.
SQInteger real_n64_cpu_peek(HSQUIRRELVM v);
// (handle, address, length, offset): reads length bytes at address as cpu_read does, but not into
// the buffer, and compares them with the buffer's bytes from offset (bytes already read): the
// offset of the first byte that differs, or -1. Reads a save a second time, to compare.
SQInteger real_n64_cpu_compare(HSQUIRRELVM v);
SQInteger real_gb_cpu_read(HSQUIRRELVM v);
SQInteger real_gb_cpu_write(HSQUIRRELVM v);
SQInteger real_gb_rom_write(HSQUIRRELVM v);
SQInteger real_gb_ram_write(HSQUIRRELVM v);
SQInteger real_gba_cpu_read(HSQUIRRELVM v);
SQInteger real_gba_ram_read(HSQUIRRELVM v);
SQInteger real_gba_ram_write(HSQUIRRELVM v);
SQInteger real_sfc_cpu_read(HSQUIRRELVM v);
SQInteger real_sfc_cpu_write(HSQUIRRELVM v);
SQInteger real_sfc_ram_write(HSQUIRRELVM v);
// Natives that call a system function directly. (handle, flag): bit 0 of flag chooses the
// Game Boy flash writer, 1 for 29LV chips. No arguments: erases the Game Boy Advance SRAM.
SQInteger real_gb_flash_cfg(HSQUIRRELVM v);
SQInteger real_gba_ram_erase(HSQUIRRELVM v);

// Returns once at least that many milliseconds have passed; the thread keeps running meanwhile.
void QSleep(int milliseconds);

// A native under its script name.
struct ScriptNative {
  const char* name;
  SQFUNCTION native;
};

// What the script does for one job kind: the natives it is given and the runner that calls its
// entry functions. A runner is true when the script's work succeeded.
struct ScriptKind {
  const ScriptNative* natives;
  int native_count;
  bool (*run)(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& kind);
  const char* entry;        // the entry function the runner calls
  const char* start_line;   // logged before it, and the finish line after it
  const char* finish_line;
  int32_t ScriptJob::*size;  // both integers of the entry function, and the bytes it must move
  const char* short_line;    // when the entry function moved fewer bytes
  const ScriptKind* reader;  // a save write's: the kind that reads the save back; else null
};

// The kinds: a ROM dump, a save read, a save write (checked by reading back, undone when it does
// not take) and a ROM flash (Game Boy natives, an erase wait).
extern const ScriptKind kScriptRomDump;
extern const ScriptKind kScriptSaveRead;
extern const ScriptKind kScriptSaveWrite;
extern const ScriptKind kScriptFlashRom;
// The save transfers of a FlashRAM cartridge: their own entry functions, the natives that drive
// the chip's command register and read its status, and every guarantee of the SRAM transfers.
extern const ScriptKind kScriptFlashRamRead;
extern const ScriptKind kScriptFlashRamWrite;

// The job script runner, in two parts. script_dump_execute is what a job calls: it owns the VM
// (opens it, registers the kind's natives, closes it afterwards, whatever happened) and hands it
// to script_dump_execute_helper, which does the work inside it: loads the script at script_path
// (local 8-bit bytes) and lets the kind's runner call the entry functions. Both return true when
// the script's work succeeded.
bool script_dump_execute(ScriptJob* job, const ScriptKind& kind, const std::string& script_path);
bool script_dump_execute_helper(HSQUIRRELVM v, ScriptJob* job, const ScriptKind& kind, const std::string& script_path);

// For runners: whether the loaded script defines the entry function; when not, a line that names it.
bool script_has_entry(HSQUIRRELVM v, ScriptJob* job, const char* entry);
