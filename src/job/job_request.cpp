#include "job_request.h"

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

#include "famicom_thread.h"

namespace {
// The request's texts belong to the N64 page and are translated under its name.
QString tr(const char* text) { return QCoreApplication::translate("MainTab", text); }
}  // namespace

RequestEnd check_script(const JobRequest& request) {
  if (access(request.script_path.constData(), F_OK) == 0) return {};
  return {{tr("Not exists script file :"), QFile::decodeName(request.script_path)}, true};
}

RequestEnd check_save_type(const JobRequest& request) {
  if (job_script(*request.kind, request.ram_type)) return {};
  return {{tr(request.kind->refusal)}, false};
}

void start_job(FamicomThread& job, const JobRequest& request) {
  job.script_path = request.script_path;
  job.file_path = request.file_path;
  job.type = request.kind->kind;
  job.ram_type = request.ram_type;
  job.data_size = request.rom_size;
  job.ram_size = request.ram_size;
  job.check = request.check;
  job.byte_order = int32_t(request.byte_order);
  job.dat_paths = request.dat_paths;
  job.passes = request.passes;
  job.report_path = request.report_path;
  job.size_source = request.size_source;
  job.program = request.program;
  job.start_job();
}

QString start_line(const JobRequest& request) {
  return tr(request.kind->start_line) + QStringLiteral("\n") + QFile::decodeName(request.file_path);
}
