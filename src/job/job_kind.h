// The job kinds: one row each, read by both front ends (command, refusal, dialog, start line), by
// the job (its file, its size, its checks) and, through the row's script kind, by the script runner.
#pragma once
#include <QString>

#include <cstdint>

struct ScriptKind;

// Job kinds carried in FamicomThread::type.
enum JobKind : int32_t { kJobDumpRom = 0, kJobFlashRom = 1, kJobReadSave = 2, kJobWriteSave = 3 };

// Save types of the settings, the identification and the job record.
enum SaveType : int32_t { kSaveSram = 0, kSaveEeprom = 1, kSaveFlashRam = 2 };
// Every FlashRAM is one 1 Mbit chip: a transfer of another size would erase sectors it cannot
// write back whole.
constexpr int32_t kFlashRamSize = 131072;

// Whether the user's file is what the job produces or what it takes.
enum class JobFile { kOutput, kInput };
// The bytes the job moves: the ROM size, the save size, or the whole input file.
enum class JobSize { kRom, kSave, kInputFile };

struct JobKindRow {
  JobKind kind;
  const char* command;  // z64cli's command; null when the kind is offered nowhere
  JobFile file;
  JobSize size;
  bool n64_slot;    // an N64 cartridge must answer in the slot before anything is transferred
  bool rom_image;   // the image's sums and verdicts follow, and its file takes the byte order asked
  bool device_key;  // the payload is enciphered under the device key
  // The front ends' texts, translated in the N64 page's context ("MainTab"): the refusal of save
  // types the kind has no script for (null when any will do), the window's file dialog and the
  // start line.
  const char* refusal;
  const char* caption;
  const char* filter;
  const char* start_line;
  const ScriptKind* script;  // the natives and the runner (of an SRAM save for the save kinds)
  const ScriptKind* flashram_script;  // those of a FlashRAM save; null: refused
};

// The natives and runner of a job of this kind on a cartridge with that save type; null when the
// kind refuses the save type (EEPROM saves: the dumper's commands do not reach them).
const ScriptKind* job_script(const JobKindRow& row, int32_t ram_type);

// The row of a kind, or null for a kind no row describes.
const JobKindRow* job_kind(int32_t kind);
// The row of z64cli's command, or null.
const JobKindRow* job_kind_named(const QString& command);
