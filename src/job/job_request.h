// One job as a front end asks for it, and the steps both front ends take with it: the window's
// job buttons and z64cli's job commands fill a JobRequest and hand it to the job the same way.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "job_kind.h"
#include "n64_byte_order.h"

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
  QList<QByteArray> dat_paths;  // a ROM dump's check reads these DATs besides the user's DAT directory
  int32_t passes = 1;           // a ROM dump: reads of the cartridge that must agree (at least 1)
  QByteArray report_path;       // a ROM dump: the report's file; empty: none
  QString size_source;          // where rom_size came from ("from the cartridge", ...), for the report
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
// A save transfer refuses the save types it has no script for (EEPROM).
RequestEnd check_save_type(const JobRequest& request);
// Fills the job record from the request and starts the job once the previous one has ended.
void start_job(FamicomThread& job, const JobRequest& request);
// The line a front end logs as the job starts: the kind's text, a line break and the file.
QString start_line(const JobRequest& request);
