// The flash ROM job against a mounted z64sim holding a Game Boy flash cartridge: the file, the
// erase wait and its cancel, the Game Boy natives, and a job whose Game Boy slots were never filled.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include "famicom_thread.h"
#include "gb_bus.h"
#include "job_images.h"
#include "sim_fixture.h"
#include "slots.h"
#include "usb.h"

using namespace jobtest;

namespace {
constexpr int kImageSize = 0x8000;
constexpr int kFileSize = 0x4000 + 3;  // the last flash chunk is shorter than a cipher block

// Erases the chip with its six command cycles, then writes the file in pieces with the 29LV writer.
const char kFlashScript[] = R"(
function cpu_erase(job, size, param) {
  print("erase " + size + " " + param);
  cpu_write(job, 0x555, 0xAA, 0x2AA, 0x55, 0x555, 0x80, 0x555, 0xAA, 0x2AA, 0x55, 0x555, 0x10);
}
function cpu_flash(job, size, size2) {
  rom_flash_cfg(job, 3);
  for (local at = 0; at < size; at += 0x1000) rom_write(job, at, size - at < 0x1000 ? size - at : 0x1000);
}
)";

class FlashJob : public ::testing::Test {
 protected:
  void SetUp() override {
    Z64_REQUIRE_SIM();
    ASSERT_TRUE(dir.isValid());
    QObject::connect(&job, &FamicomThread::log, [this](const QString& t) { logs << t; });
    QObject::connect(&job, &FamicomThread::error, [this](int err) { results.append(err); });
    image = make_rom(kImageSize, 0, 0, 5);
    image[0] = 0x00;  // the chip does not read erased before the erase
    ASSERT_TRUE(write_bytes(file("cart.gb"), image));
    ASSERT_TRUE(sim.start({"--system", "gb", "--rom", file("cart.gb").toStdString(), "--trace",
                           file("trace.txt").toStdString()}))
        << sim.error();
    ASSERT_TRUE(usb_open_port("c:"));
  }

  QString file(const char* name) const { return dir.filePath(name); }
  void use_script(const char* source) {
    ASSERT_TRUE(write_bytes(file("flash.nut"), source));
    job.script_path = QFile::encodeName(file("flash.nut"));
  }
  void run(const QString& path) {
    job.type = kJobFlashRom;
    job.file_path = QFile::encodeName(path);
    job.start_job();
    job.wait();
  }
  // How often the erase wait read the chip: every DUMP.ROM read of the job is one poll.
  int polls() const { return QString(read_bytes(file("trace.txt"))).count("read file=DUMP.ROM"); }
  QByteArray chip() {
    QByteArray out(kImageSize, 0);
    f_gb_cpu_read(0, reinterpret_cast<unsigned char*>(out.data()), kImageSize);
    return out;
  }

  QTemporaryDir dir;
  z64test::SimVolume sim;
  FamicomThread job;
  QByteArray image;
  QStringList logs;
  QVector<int> results;
};

TEST_F(FlashJob, ErasesWaitsOnceAndFlashesTheFile) {
  QByteArray rom = make_rom(kFileSize, 0, 0, 9);
  ASSERT_TRUE(write_bytes(file("in.gb"), rom));
  use_script(kFlashScript);
  f_gb_init();
  run(file("in.gb"));
  EXPECT_EQ(results, QVector<int>{1});
  for (QString& line : logs) line = line.trimmed();  // the script's print line may end in a line break
  EXPECT_EQ(logs, (QStringList{"Read file :" + file("in.gb"), "Read 16387 Bytes", "Start erase flash chip...",
                               "erase 16387 0", "Erase flash chip finish.", "Start flash ROM...", "Flash ROM finish."}));
  EXPECT_EQ(polls(), 1);  // the chip read 0xFF at the first poll, after one wait
  QString trace = read_bytes(file("trace.txt"));
  EXPECT_TRUE(trace.contains("gb flash chip erased"));
  EXPECT_TRUE(trace.contains("gb flash 29lv address=0x4000 length=3")) << "rom_flash_cfg(job, 3) chose 29LV";
  EXPECT_FALSE(trace.contains("gb flash 29f"));
  EXPECT_TRUE(chip() == rom + QByteArray(kImageSize - kFileSize, char(0xFF)));
}

TEST_F(FlashJob, MissingOrEmptyFileFailsBeforeTheScript) {
  use_script(kFlashScript);
  f_gb_init();
  ASSERT_TRUE(write_bytes(file("empty.gb"), QByteArray()));
  for (const QString& path : {file("absent.gb"), file("empty.gb")}) {
    logs.clear();
    results.clear();
    run(path);
    EXPECT_EQ(logs, QStringList{"Read ROM file (" + path + ") error."});
    EXPECT_EQ(results, QVector<int>{0});
  }
  EXPECT_TRUE(chip() == image);
}

TEST_F(FlashJob, CancelDuringTheEraseWaitEndsAfterTheNextPoll) {
  ASSERT_TRUE(write_bytes(file("in.gb"), make_rom(kFileSize, 0, 0, 9)));
  use_script("function cpu_erase(job, size, param) {} function cpu_flash(job, a, b) { throw \"not reached\"; }");
  f_gb_init();
  QObject::connect(&job, &FamicomThread::log, &job, [this](const QString& line) {
    if (line == "Start erase flash chip...") job.canceled();
  }, Qt::DirectConnection);
  run(file("in.gb"));
  EXPECT_EQ(results, QVector<int>{0});
  EXPECT_EQ(logs.mid(logs.size() - 2), (QStringList{"Start erase flash chip...", "The job was cancelled."}));
  EXPECT_FALSE(logs.contains("Erase flash chip finish."));
  EXPECT_EQ(polls(), 1);
}

TEST_F(FlashJob, CpuFlashRaisingAnErrorFailsTheJob) {
  ASSERT_TRUE(write_bytes(file("in.gb"), make_rom(kFileSize, 0, 0, 9)));
  use_script(R"(
function cpu_erase(job, size, param) {
  cpu_write(job, 0x555, 0xAA, 0x2AA, 0x55, 0x555, 0x80, 0x555, 0xAA, 0x2AA, 0x55, 0x555, 0x10);
}
function cpu_flash(job, a, b) { rom_flash_cfg(job, "one"); }
)");
  f_gb_init();
  run(file("in.gb"));
  EXPECT_EQ(results, QVector<int>{0});
  EXPECT_TRUE(logs.join("\n").contains("argument type error"));
  EXPECT_EQ(logs.last(), "Flash ROM finish.");
}

// The job thread fills only the N64 slots: without f_gb_init the natives and the erase wait find
// their slots empty and the job fails instead of calling through a null pointer.
TEST_F(FlashJob, EmptyGameBoySlotsFailTheJobCleanly) {
  ASSERT_TRUE(write_bytes(file("in.gb"), make_rom(kFileSize, 0, 0, 9)));
  use_script(kFlashScript);
  p_gb_cpu_read = nullptr;
  p_gb_cpu_write = nullptr;
  p_gb_ram_write = nullptr;
  p_gb_cpu_flash = nullptr;
  run(file("in.gb"));
  EXPECT_EQ(results, QVector<int>{0});
  EXPECT_TRUE(logs.join("\n").contains("bus operation not available"));
  EXPECT_FALSE(logs.contains("Erase flash chip finish."));
  EXPECT_EQ(polls(), 0);
}
}  // namespace
