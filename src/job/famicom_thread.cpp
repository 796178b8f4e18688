#include "famicom_thread.h"

#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "blowfish.h"
#include "job_files.h"
#include "n64_bus.h"
#include "script.h"
#include "sys_cmd.h"
#include "usb.h"

namespace {
// Device reads go uncached straight into the job buffer, which the kernel wants page-aligned.
constexpr size_t kBufferAlign = 4096;

struct FreeDeleter {
  void operator()(unsigned char* p) const { free(p); }
};
using JobBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

// Aligned and zero-filled, so bytes a script leaves unfilled never carry stale memory into a file.
JobBuffer allocate_job_buffer(int32_t size) {
  if (size < 0) return nullptr;
  void* p = nullptr;
  if (posix_memalign(&p, kBufferAlign, size > 0 ? size_t(size) : 1) != 0) return nullptr;
  memset(p, 0, size_t(size));
  return JobBuffer(static_cast<unsigned char*>(p));
}

// Flash payloads are enciphered under the device key: the first 8 bytes of the serial number
// answer. The answer's success is not looked at.
void key_cipher_with_device_serial() {
  constexpr int kSerialAnswer = 16;
  unsigned char key[kSerialAnswer] = {};
  sys_get_serial_number(key, kSerialAnswer);
  bf_init(key);
}
}  // namespace

FamicomThread::~FamicomThread() { wait(); }

void FamicomThread::start_job() {
  wait();
  start(QThread::NormalPriority);
}

void FamicomThread::canceled() { cancel_flag.store(1); }

void FamicomThread::run() {
  cancel_flag.store(0);
  position = 0;
  buffer = nullptr;
  JobBuffer owned;
  auto finish = [&](bool ok) {
    emit set_progress(1, 1);
    emit error(ok ? 1 : 0);
    buffer = nullptr;
    owned.reset();
  };
  auto allocate = [&](int32_t size) {
    owned = allocate_job_buffer(size);
    buffer = owned.get();
    if (!buffer) emit log(tr("Out of memory."));
    return buffer != nullptr;
  };

  if (!usb_open_port("c:")) {
    emit log(tr("Can not found device."));
    return finish(false);
  }
  if (f_n64_init() == 0) {
    emit log(tr("Initialize device error."));
    return finish(false);
  }

  int32_t size = 0;
  switch (type) {
    case kJobDumpRom:
      size = data_size;
      if (!allocate(size)) return finish(false);
      break;
    case kJobReadSave:
    case kJobWriteSave:
      size = ram_size;
      if (!allocate(size)) return finish(false);
      data_size = ram_size;
      break;
    case kJobFlashRom:
      // The file's size, taken as a 32-bit number; a missing file has size 0.
      size = int32_t(QFileInfo(file_path).size());
      if (size == 0) {
        emit log(tr("Read ROM file (") + file_path + tr(") error."));
        return finish(false);
      }
      data_size = size;
      if (!allocate(size)) return finish(false);
      key_cipher_with_device_serial();
      break;
    default:
      break;  // the script runner refuses the kind
  }

  if (type == kJobWriteSave || type == kJobFlashRom) {
    QFile* in = open_file_read(file_path.toUtf8().constData());
    emit log(tr("Read file :") + file_path);
    if (!in) {
      emit log(tr("Open File error."));
      return finish(false);
    }
    if (read_file(in, buffer, uint32_t(size)) != size) {
      emit log(tr("Read File error."));
      close_file_read(in);
      return finish(false);
    }
    emit log(tr("Read ") + QString::number(size) + tr(" Bytes"));
    close_file_read(in);
  }

  if (!script_dump_execute(this)) return finish(false);

  if (type == kJobDumpRom || type == kJobReadSave) {
    if (SaveFile(file_path.toLocal8Bit().constData(), buffer, uint32_t(size)) != uint32_t(size)) {
      emit log(tr("Save file error.") + file_path);
      return finish(false);
    }
  }
  finish(true);
}
