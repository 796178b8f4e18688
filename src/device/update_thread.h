// The firmware update worker: brings the device into its bootloader, rewrites every firmware
// bank that does not verify, and restarts it into the new firmware. It reports only through
// its signals; nothing in the program starts it.
#pragma once
#include <QString>
#include <QThread>

class UpdateThread : public QThread {
  Q_OBJECT

 public:
  using QThread::QThread;

 signals:
  void log(QString text);
  void set_progress(int ile, int max);
  // Emitted once at the end of every run: 1 success (or nothing to do), 0 failure.
  void error(int err);

 protected:
  // The length of the waits: 1000 ms to the second, or Z64_UPDATE_SECOND_MS when set (tests
  // against the simulator shorten them); the erase wait is a tenth of it.
  void run() override;
};
