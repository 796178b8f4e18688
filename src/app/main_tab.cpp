#include "main_tab.h"

#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QTextDocument>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "console.h"
#include "famicom_thread.h"
#include "info_request.h"
#include "page.h"
#include "script_location.h"
#include "settings.h"

// One job button's request: what it refuses, how it asks for the file and what it logs.
struct MainTab::JobRequest {
  int32_t type;
  const char* refusal;  // for save types other than SRAM; null for the ROM dump
  bool save_dialog;     // a save dialog for reading jobs, an open dialog for writing ones
  const char* caption;
  const char* filter;
  const char* start_line;
};

namespace {
// What the log shows without scrolling: the greeting (five lines) and the longest Info block
// (device five, a cartridge with every field and a save nine, the separator three with its
// margins), and a line for fonts a little taller than ours.
constexpr int kLogLines = 25;
// Columns of the log's font: the greeting's longest line and cartridge titles fit unwrapped.
constexpr int kLogColumns = 48;

const MainTab::FileQuestion kSaveDialog = [](QWidget* parent, const QString& caption, const QString& dir,
                                             const QString& filter) {
  return QFileDialog::getSaveFileName(parent, caption, dir, filter);
};
const MainTab::FileQuestion kOpenDialog = [](QWidget* parent, const QString& caption, const QString& dir,
                                             const QString& filter) {
  return QFileDialog::getOpenFileName(parent, caption, dir, filter);
};
}  // namespace

MainTab::MainTab(QWidget* parent) : QWidget(parent), m_ask_save(kSaveDialog), m_ask_open(kOpenDialog) {
  m_settings = new Settings(this);
  m_log = new Console(this);
  m_progress = new QProgressBar(this);

  m_cancel_button = new QPushButton(tr("Cancel"), this);
  m_info_button = new QPushButton(tr("Info"), this);
  m_dump_button = new QPushButton(tr("Dump"), this);
  m_flash_button = new QPushButton(tr("FLASH"), this);
  m_read_ram_button = new QPushButton(tr("Read RAM"), this);
  m_write_ram_button = new QPushButton(tr("Write RAM"), this);
  m_info_button->setToolTip(tr("Show cartridge information!"));
  m_dump_button->setToolTip(tr("Dump ROM from cartridge!"));
  m_read_ram_button->setToolTip(tr("Read SRAM from cartridge!"));
  m_flash_button->setToolTip(tr("Flash ROM to a writeable cartridge!"));
  m_write_ram_button->setToolTip(tr("Write SRAM to cartridge!"));

  m_button_column = new QVBoxLayout;
  for (QPushButton* button : {m_info_button, m_dump_button, m_flash_button, m_read_ram_button, m_write_ram_button})
    m_button_column->addWidget(button);
  m_top_row = new QHBoxLayout;
  m_top_row->addWidget(m_settings);
  m_top_row->addLayout(m_button_column);
  m_log_layout = new QVBoxLayout;
  m_log_layout->addWidget(m_log);
  m_progress_row = new QHBoxLayout;
  m_progress_row->addWidget(m_progress);
  m_progress_row->addWidget(m_cancel_button);
  m_main_layout = new QVBoxLayout;
  m_main_layout->addLayout(m_top_row);
  m_main_layout->addLayout(m_log_layout);
  m_main_layout->addLayout(m_progress_row);
  setLayout(m_main_layout);

  connect(m_info_button, SIGNAL(clicked(bool)), this, SLOT(push_info()));
  connect(m_dump_button, SIGNAL(clicked(bool)), this, SLOT(push_read_rom()));
  connect(m_read_ram_button, SIGNAL(clicked(bool)), this, SLOT(push_read_ram()));
  connect(m_flash_button, SIGNAL(clicked(bool)), this, SLOT(push_write_flash()));
  connect(m_write_ram_button, SIGNAL(clicked(bool)), this, SLOT(push_write_ram()));

  m_job = new FamicomThread;
  connect(m_job, SIGNAL(set_progress(int, int)), this, SLOT(setProgress(int, int)));
  connect(m_job, SIGNAL(error(int)), this, SLOT(print_error(int)));
  connect(m_job, SIGNAL(log(QString)), this, SLOT(info(QString)));
  connect(m_job, SIGNAL(verdict(int, QString)), this, SLOT(verdict(int, QString)));
  connect(m_cancel_button, SIGNAL(clicked()), m_job, SLOT(canceled()));

  setProgress(0, 1);
  setEnabledButtons(true);
  m_log->add_line(tr("Varno Driver Series for N64 3.0 started."));
  m_log->add_line(tr("Not all functions support all dumper device.\r\n"));
  m_log->add_line(tr("\r\n"));
}

MainTab::~MainTab() {
  // A transfer cannot be stopped midway; its file is written before the program goes.
  m_job->wait();
  delete m_job;
}

QSize MainTab::sizeHint() const {
  const QFontMetrics metrics(m_log->font());
  const int margins = 2 * (m_log->frameWidth() + int(m_log->document()->documentMargin()));
  const QSize wanted(metrics.horizontalAdvance(QLatin1Char('M')) * kLogColumns + margins,
                     metrics.lineSpacing() * kLogLines + margins);
  const QSize growth = (wanted - m_log->sizeHint()).expandedTo(QSize(0, 0));
  return QWidget::sizeHint() + growth;
}

void MainTab::setFileQuestions(FileQuestion save, FileQuestion open) {
  m_ask_save = std::move(save);
  m_ask_open = std::move(open);
}

void MainTab::push_info() {
  const InfoReport report = n64_info_request();
  for (const QString& line : report.lines) m_log->add_line(line);
  if (report.closed) m_log->add_separator();
  if (report.detected) apply_detected(report.pcb);
}

void MainTab::apply_detected(const n64_pcb& pcb) {
  // Each selection moves only to a row carrying exactly the detected value.
  const n64_detected_settings detected = n64_settings_for(pcb);
  if (detected.has_save) {
    m_settings->_setItem2(detected.ram_type);
    m_settings->_setItem3(detected.ram_size);
  }
  m_settings->_setItem1(detected.rom_size);
}

void MainTab::push_read_rom() {
  static const JobRequest request{kJobDumpRom, nullptr, true, QT_TR_NOOP("Read ROM to..."),
                                  QT_TR_NOOP("N64 Rom (*.n64)"), QT_TR_NOOP("Reading data from ROM to file:")};
  request_job(request);
}

void MainTab::push_read_ram() {
  static const JobRequest request{kJobReadSave,
                                  QT_TR_NOOP("Not enabled (EEP/FRAM Read) in this client"),
                                  true,
                                  QT_TR_NOOP("Read save to..."),
                                  QT_TR_NOOP("N64 save (*.sav)"),
                                  QT_TR_NOOP("Reading data from save to file:")};
  request_job(request);
}

void MainTab::push_write_ram() {
  static const JobRequest request{kJobWriteSave,
                                  QT_TR_NOOP("Not enabled (EEP/FRAM Write) in this client"),
                                  false,
                                  QT_TR_NOOP("Get Save File."),
                                  QT_TR_NOOP("N64 Save (*.sav)"),
                                  QT_TR_NOOP("Writing save to cartridge from file:")};
  request_job(request);
}

void MainTab::request_job(const JobRequest& request) {
  const QString script = default_script_path();
  if (!QFile::exists(script)) {
    m_log->add_line(tr("Not exists script file :"));
    m_log->add_line(script);
    m_log->add_separator();
    return;
  }
  if (request.refusal && m_settings->getEEPType() != 0) {
    m_log->add_line(tr(request.refusal));
    return;
  }
  const FileQuestion& ask = request.save_dialog ? m_ask_save : m_ask_open;
  const QString path = ask(this, tr(request.caption), QStringLiteral("."), tr(request.filter));
  if (path.isEmpty()) return;

  m_job->script_path = script;
  m_job->file_path = path;
  m_job->type = request.type;
  m_job->ram_type = m_settings->getEEPType();
  m_job->data_size = m_settings->getRomSize();
  m_job->ram_size = m_settings->getRamSize();
  m_job->check = m_settings->getCheckType();
  setEnabledButtons(false);
  m_job_running = true;
  m_job->start_job();
  m_log->add_line(tr(request.start_line) + QStringLiteral("\n") + path);
}

void MainTab::push_write_flash() { m_log->add_line(tr("Not enabled in this client")); }

void MainTab::info(QString text) { m_log->add_line(text); }

void MainTab::setProgress(int ile, int max) { page_set_progress(m_progress, ile, max); }

void MainTab::setEnabledButtons(bool stan) {
  for (QPushButton* button : {m_info_button, m_dump_button, m_read_ram_button, m_flash_button, m_write_ram_button})
    button->setEnabled(stan);
  m_cancel_button->setEnabled(!stan);
}

void MainTab::verdict(int level, QString text) { m_verdict = {level, text}; }

void MainTab::print_error(int err) {
  page_show_result(staticMetaObject.className(), m_log, m_progress, err, m_verdict);
  m_verdict = {};
  setEnabledButtons(true);
  m_job_running = false;
  if (m_close_waiting) emit jobEnded();
}

bool MainTab::holdClose() {
  if (!m_job_running) return false;
  if (!m_close_waiting) m_log->add_line(tr("The job is still running; the window closes when it has finished."));
  m_close_waiting = true;
  return true;
}
