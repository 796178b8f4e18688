// The N64 page's information request without its window: the device's identity, then the
// cartridge header read through the N64 bus and identified. Runs in the calling thread and
// blocks until the device has answered.
#pragma once
#include <QStringList>

#include <memory>

#include "n64_header.h"

class DeviceClaim;

struct InfoReport {
  QStringList lines;      // every line to log, in order
  bool closed = false;    // the header was read: the block ends with a separator
  bool detected = false;  // the cartridge was recognised and pcb describes it
  n64_pcb pcb;
  // The dumper, held from before its identity was read for as long as the report keeps it: a
  // job request hands it on to its job, so no other program comes in between.
  std::shared_ptr<DeviceClaim> claim;
};

InfoReport n64_info_request();

// What follows a failed search for the dumper: why a volume that looked like it could not be
// used, where the search looked and how to point it elsewhere.
QStringList device_not_found_lines();
