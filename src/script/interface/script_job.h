// What the script layer needs of the job it runs for: the data buffer and where the next transfer
// goes, and the way back to the user. The job implements it; the script layer knows nothing else
// of the job.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ScriptJob {
 public:
  // A line of the system's own. text is the untranslated source text: the job translates it and
  // puts args in place of %1, %2, ... in order.
  virtual void report(const char* text, const std::vector<std::string>& args) = 0;
  void report(const char* text) { report(text, {}); }
  // What the script prints or its error reports (UTF-8), shown as they are.
  virtual void print(const std::string& text) = 0;
  // done bytes moved of total.
  virtual void progress(int32_t done, int32_t total) = 0;
  // Whether the user asked the job to stop.
  virtual bool cancel_requested() const = 0;
  // The save a save write found on the cartridge, read before anything is written: the job keeps
  // it. False (after a line saying why) stops the write before it starts.
  virtual bool keep_old_save(const unsigned char* save, size_t length) = 0;

  // The job's data buffer: data_size bytes, owned by the job for one job. The script runner may
  // point it at its own memory for a while (a save write's read-back) and puts it back.
  unsigned char* buffer = nullptr;
  int32_t data_size = 0;    // bytes in buffer; the bound of every transfer
  int32_t ram_size = 0;     // the save size: entry argument and progress total of save transfers
  int32_t erase_param = 0;  // second integer of the flash kind's "cpu_erase"
  int32_t position = 0;     // offset in buffer of the next transfer, moved by the natives
  // Set by the script runner while the cartridge's save is written, checked or put back: a cancel
  // request then waits, since a save cut short would be part old, part new.
  bool hold_cancel = false;
  // Set by a native that refused a transfer because the job was cancelled.
  bool stopped = false;
  // What a save write left on the cartridge, set by the script runner: a front end can say it
  // without reading lines.
  enum class SaveState { kUntouched, kNew, kPrevious, kUnknown };
  SaveState save_state = SaveState::kUntouched;

 protected:
  ~ScriptJob() = default;
};
