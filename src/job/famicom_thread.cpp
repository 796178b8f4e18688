#include "famicom_thread.h"

#include <QFileInfo>
#include <sys/mman.h>

#include <cstdint>
#include <memory>

#include "blowfish.h"
#include "job_files.h"
#include "n64_bus.h"
#include "n64_image_check.h"
#include "script.h"
#include "sys_cmd.h"
#include "usb.h"

namespace {
// The job buffer is an anonymous mapping: page-aligned, as the uncached device reads that go
// straight into it want, and zero-filled by the kernel, so bytes a script leaves unfilled never
// carry stale memory into a file. Large buffers are laid on huge pages where the system offers
// them: faulting in 64 MiB page by page costs more than the transfer itself.
constexpr size_t kHugePage = size_t(2) << 20;

class JobBuffer {
 public:
  JobBuffer() = default;
  JobBuffer(const JobBuffer&) = delete;
  JobBuffer& operator=(const JobBuffer&) = delete;
  ~JobBuffer() { release(); }

  unsigned char* allocate(int32_t size) {
    release();
    if (size < 0) return nullptr;
    length_ = size_t(size) + kHugePage;
    void* p = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
      length_ = 0;
      return nullptr;
    }
    base_ = static_cast<unsigned char*>(p);
    auto aligned = (reinterpret_cast<uintptr_t>(base_) + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    data_ = reinterpret_cast<unsigned char*>(aligned);
#ifdef MADV_HUGEPAGE
    if (size_t(size) >= kHugePage) madvise(data_, size_t(size), MADV_HUGEPAGE);
#endif
    return data_;
  }

  void release() {
    if (base_) munmap(base_, length_);
    base_ = data_ = nullptr;
    length_ = 0;
  }

 private:
  unsigned char* base_ = nullptr;
  unsigned char* data_ = nullptr;
  size_t length_ = 0;
};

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
  std::unique_ptr<N64ImageCheck> check;  // a dump is hashed while its bytes arrive
  auto finish = [&](bool ok) {
    check.reset();  // its threads read the buffer
    emit set_progress(1, 1);
    emit error(ok ? 1 : 0);
    buffer = nullptr;
    owned.release();
  };
  auto allocate = [&](int32_t size) {
    buffer = owned.allocate(size);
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
      check = std::make_unique<N64ImageCheck>(buffer, size_t(size));
      connect(this, &FamicomThread::set_progress, check.get(), &N64ImageCheck::arrived, Qt::DirectConnection);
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
  if (check)
    for (const QString& line : check->lines()) emit log(line);
  finish(true);
}
