// The Update page: its button, log view and progress bar, wired to the firmware update worker.
#pragma once
#include <QWidget>

class Console;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class UpdateThread;

class FirmwareUpdateTab : public QWidget {
  Q_OBJECT

 public:
  explicit FirmwareUpdateTab(QWidget* parent = nullptr);
  ~FirmwareUpdateTab() override;

 public slots:
  void push_update();
  void info(QString text);
  void setEnabledButtons(bool stan);
  void setProgress(int ile, int max);
  void print_error(int err);

 private:
  Console* m_log;
  QProgressBar* m_progress;
  QPushButton* m_update_button;
  QVBoxLayout* m_button_layout;
  QVBoxLayout* m_log_layout;
  QHBoxLayout* m_progress_row;
  QVBoxLayout* m_main_layout;
  // Created once without a parent and never started from this client; released with the page.
  UpdateThread* m_update;
};
