// TEMPORARY stand-in for the firmware update worker until the device maintenance work lands.
#pragma once
#include <QString>
#include <QThread>

class UpdateThread : public QThread {
  Q_OBJECT
 signals:
  void log(QString);
  void set_progress(int ile, int max);
  void error(int err);
 protected:
  void run() override {}
};
