// The N64 page: the information request, the job requests and the job's progress and result.
#pragma once
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "job_progress.h"
#include "page.h"

class Console;
class FamicomThread;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class Settings;
struct n64_pcb;
struct RequestEnd;
struct InfoReport;

class MainTab : public QWidget {
  Q_OBJECT

 public:
  explicit MainTab(QWidget* parent = nullptr);
  // Lets a running job finish, then releases the job thread.
  ~MainTab() override;

  // Asks the user for a file (parent, caption, starting directory, filter); empty when cancelled.
  using FileQuestion = std::function<QString(QWidget*, const QString&, const QString&, const QString&)>;
  // Replaces the save and open file dialogs, so that a test can answer them.
  void setFileQuestions(FileQuestion save, FileQuestion open);
  // The layout's size with room in the log for the greeting and a whole Info block.
  QSize sizeHint() const override;

  // The window must not go while a job runs: the process would go on out of sight, holding the
  // dumper. holdClose() answers a close request: true (the close must wait) while a job runs,
  // and jobEnded follows once it has finished.
  bool holdClose();
  // After an interruption, once the job it stopped has ended: what it did, for the terminal the
  // window leaves (z64cli's last line); empty while nothing was interrupted.
  const QString& lastWord() const { return m_last_word; }

 signals:
  void jobEnded();

 public slots:
  void push_info();
  void push_read_rom();
  void push_read_ram();
  void push_write_flash();
  void push_write_ram();
  void info(QString text);
  void setProgress(int ile, int max);
  void setEnabledButtons(bool stan);
  void print_error(int err);
  // Keeps the job's verdict line for print_error, which shows it after the result line.
  void verdict(int level, QString text);

 private:
  // A job button's request, the same steps as z64cli's (job_request.h).
  void request_job(int32_t kind);
  // Logs the lines that end a request; true when there were any.
  bool ended(const RequestEnd& end);
  void apply_detected(const n64_pcb& pcb);
  void log_report(const InfoReport& report);

  Settings* m_settings;
  Console* m_log;
  QProgressBar* m_progress;
  QPushButton* m_cancel_button;
  QPushButton* m_info_button;
  QPushButton* m_dump_button;
  QPushButton* m_read_ram_button;
  QPushButton* m_flash_button;
  QPushButton* m_write_ram_button;
  QVBoxLayout* m_button_column;
  QHBoxLayout* m_top_row;
  QVBoxLayout* m_log_layout;
  QHBoxLayout* m_progress_row;
  QVBoxLayout* m_main_layout;
  // Created once without a parent and reused for every job; released with the page at exit.
  FamicomThread* m_job;
  QString m_last_word;
  JobProgress m_meter;  // the running transfer's bytes, speed and time left
  FileQuestion m_ask_save;
  FileQuestion m_ask_open;
  bool m_job_running = false;
  bool m_close_waiting = false;
  PageVerdict m_verdict;
};
