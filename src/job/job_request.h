// One job as a front end asks for it, and the steps both front ends take with it, in this order:
// check_script, identify (log the report; stop unless it is closed), choose_sizes (stop on a gap,
// with the front end's own advice), check_save_type, then the file (the window's dialog, z64cli's
// argument), start_job and start_line.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

#include "info_request.h"
#include "job_kind.h"
#include "n64_byte_order.h"
#include "n64_header.h"

class DeviceClaim;
class FamicomThread;

struct JobRequest {
  const JobKindRow* kind = nullptr;
  QByteArray script_path;  // the dump script, as bytes
  QByteArray file_path;  // the user's file (the job's output or input, as the kind says), as bytes
  int32_t rom_size = 0;
  int32_t ram_type = 0;
  int32_t ram_size = 0;
  bool check = false;  // the settings' verify flag; the job does not consult it
  N64ByteOrder byte_order = N64ByteOrder::kBigEndian;
  // What identify found: whether the table knows the cartridge, and its description (title,
  // sizes...), for instance to propose a file name.
  bool identified = false;
  n64_pcb cartridge;
  // The dumper, claimed by identify before its identity was read and held until the job ends.
  std::shared_ptr<DeviceClaim> claim;
  QList<QByteArray> dat_paths;  // a ROM dump's check reads these DATs besides the user's DAT directory
  int32_t passes = 1;           // a ROM dump: reads of the cartridge that must agree (at least 1)
  QByteArray report_path;       // a ROM dump: the report's file; empty: none
  QString size_line;            // choose_sizes' line: the size and where it came from, for the report
  QString program;              // the front end and its version, for the report
};

// Lines that end a request before a job starts, and whether a separator closes them.
struct RequestEnd {
  QStringList lines;
  bool separator = false;
  bool ended() const { return !lines.isEmpty(); }
};

// The dump script must be there: otherwise "Not exists script file :" and the path, closed by a
// separator.
RequestEnd check_script(const JobRequest& request);

// Identifies the cartridge as Info does. The front end logs the report (with a separator when it
// is closed) and goes on only when it is closed; the request keeps the claim and what was found.
InfoReport identify(JobRequest& request);

// Sizes set by the user instead of the identification's: in the window the selections changed
// by hand since the last Info, in z64cli --size (or the size --size auto found).
struct HandSizes {
  std::optional<int32_t> rom_size;
  std::optional<int32_t> ram_type;
  std::optional<int32_t> ram_size;
  const char* source = nullptr;  // where the values come from, for the size line; null: "set by hand"
};

// What keeps a job from having its size: nothing, a cartridge that was not identified, or an
// identified one without save memory (for a save job), with nothing set by hand.
enum class SizeGap { kNone, kNotIdentified, kNoSave };

// Sets the request's sizes and save type from the identification, a value set by hand winning.
// On kNone, line says which size the job uses and where it comes from (empty for a kind without
// a ROM or save size); on a gap nothing is set and the front end says how to give the size.
SizeGap choose_sizes(JobRequest& request, const HandSizes& hand, QString& line);

// A save transfer refuses the save types it has no script for (EEPROM).
RequestEnd check_save_type(const JobRequest& request);

// Fills the job record from the request, hands it the claim and starts the job once the
// previous one has ended.
void start_job(FamicomThread& job, JobRequest& request);
// The line a front end logs as the job starts: the kind's text, a line break and the file.
QString start_line(const JobRequest& request);
