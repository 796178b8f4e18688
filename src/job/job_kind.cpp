/*
 * Holds one constant row per job kind and finds a row by its kind or its command word; from the
 * row and the save type it then picks the script. Rows are static, so the returned pointers stay
 * valid and are not freed, and a lookup that matches nothing gives null.
 */
#include "job_kind.h"

#include <QCoreApplication>

#include "script.h"

namespace {
// QT_TRANSLATE_NOOP only marks the texts for extraction: the rows hold them untranslated, to be
// translated under "MainTab" at use.
const JobKindRow kJobKinds[] = {
    {kJobDumpRom, "dump", JobFile::kOutput, JobSize::kRom, true, true, false, nullptr,
     QT_TRANSLATE_NOOP("MainTab", "Read ROM to..."), QT_TRANSLATE_NOOP("MainTab", "N64 Rom (*.n64)"),
     QT_TRANSLATE_NOOP("MainTab", "Reading data from ROM to file:"), &kScriptRomDump, nullptr},
    {kJobFlashRom, nullptr, JobFile::kInput, JobSize::kInputFile, false, false, true, nullptr, nullptr, nullptr,
     nullptr, &kScriptFlashRom, nullptr},
    {kJobReadSave, "read-save", JobFile::kOutput, JobSize::kSave, true, false, false,
     QT_TRANSLATE_NOOP("MainTab", "Not enabled (EEP/FRAM Read) in this client"),
     QT_TRANSLATE_NOOP("MainTab", "Read save to..."), QT_TRANSLATE_NOOP("MainTab", "N64 save (*.sav)"),
     QT_TRANSLATE_NOOP("MainTab", "Reading data from save to file:"), &kScriptSaveRead, &kScriptFlashRamRead},
    {kJobWriteSave, "write-save", JobFile::kInput, JobSize::kSave, true, false, false,
     QT_TRANSLATE_NOOP("MainTab", "Not enabled (EEP/FRAM Write) in this client"),
     QT_TRANSLATE_NOOP("MainTab", "Get Save File."), QT_TRANSLATE_NOOP("MainTab", "N64 Save (*.sav)"),
     QT_TRANSLATE_NOOP("MainTab", "Writing save to cartridge from file:"), &kScriptSaveWrite, &kScriptFlashRamWrite},
};
}  // namespace

const JobKindRow* job_kind(int32_t kind) {
  for (const JobKindRow& row : kJobKinds)
    if (row.kind == kind) return &row;
  return nullptr;
}

const ScriptKind* job_script(const JobKindRow& row, int32_t ram_type) {
  // A row without a refusal text, such as kJobDumpRom, ignores ram_type.
  if (!row.refusal || ram_type == kSaveSram) return row.script;
  // For a save job, a type that is neither SRAM nor FlashRAM gives null.
  return ram_type == kSaveFlashRam ? row.flashram_script : nullptr;
}

const JobKindRow* job_kind_named(const QString& command) {
  // The null test keeps an empty command from matching kJobFlashRom, which has no command word.
  for (const JobKindRow& row : kJobKinds)
    if (row.command && command == QLatin1String(row.command)) return &row;
  return nullptr;
}
