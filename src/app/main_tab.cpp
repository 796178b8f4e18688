#include "main_tab.h"

#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTextDocument>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "console.h"
#include "famicom_thread.h"
#include "file_name.h"
#include "info_request.h"
#include "interruption.h"
#include "job_request.h"
#include "page.h"
#include "script_location.h"
#include "settings.h"
#include "z64_version.h"

namespace {
// What the log shows without scrolling: the longest Info block (device five lines, a cartridge
// with every field and a save nine, the separator four: its rule, the break and their margins).
// The greeting scrolls away; a taller log would not fit a laptop screen.
constexpr int kLogLines = 18;
// Columns of the log's font: the greeting's longest line and cartridge titles fit unwrapped.
constexpr int kLogColumns = 48;
// Margins and spacing of the page, tighter than the style's so that the window fits a laptop
// screen of 768 lines with room for the log.
constexpr int kMargin = 2;

// The dialog as the static QFileDialog functions make it, and a name typed without an extension
// gets the first filter's ("mygame" is written as "mygame.n64"), before the dialog asks whether
// to replace a file of that name.
QString ask_file(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                 QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, caption, start, filter);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  static const QRegularExpression first_pattern(QStringLiteral(R"(\(\*\.(\w+)\))"));
  const QRegularExpressionMatch pattern = first_pattern.match(filter);
  if (mode == QFileDialog::AcceptSave && pattern.hasMatch()) dialog.setDefaultSuffix(pattern.captured(1));
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

const MainTab::FileQuestion kSaveDialog = [](QWidget* parent, const QString& caption, const QString& start,
                                             const QString& filter) {
  return ask_file(parent, caption, start, filter, QFileDialog::AcceptSave);
};
const MainTab::FileQuestion kOpenDialog = [](QWidget* parent, const QString& caption, const QString& start,
                                             const QString& filter) {
  return ask_file(parent, caption, start, filter, QFileDialog::AcceptOpen);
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
  m_main_layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  m_main_layout->setSpacing(kMargin);
  m_button_column->setSpacing(kMargin);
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
  m_log->add_line(tr("To begin, plug the dumper in, insert a cartridge and press Info."));
  m_log->add_line(tr("\r\n"));
}

MainTab::~MainTab() {
  // A transfer cannot be stopped midway; its file is written before the program goes.
  m_job->wait();
  delete m_job;
}

QSize MainTab::sizeHint() const {
  // The lines laid out as the log lays them out: a font's line spacing alone is not the step.
  QTextDocument lines;
  lines.setDefaultFont(m_log->font());
  lines.setDocumentMargin(m_log->document()->documentMargin());
  QString text = QString(QString(kLogColumns, QLatin1Char('M')) + QLatin1Char('\n')).repeated(kLogLines);
  text.chop(1);
  lines.setPlainText(text);
  const int frame = 2 * m_log->frameWidth();
  const QSize wanted = lines.size().toSize() + QSize(frame, frame);
  const QSize growth = (wanted - m_log->sizeHint()).expandedTo(QSize(0, 0));
  return QWidget::sizeHint() + growth;
}

// Both functions must be callable, since request_job() calls them without a check and an empty
// std::function throws.
void MainTab::setFileQuestions(FileQuestion save, FileQuestion open) {
  m_ask_save = std::move(save);
  m_ask_open = std::move(open);
}

void MainTab::push_info() {
  const InfoReport report = n64_info_request();
  log_report(report);
  // An identification: what the box held before is no choice of the user's for this cartridge.
  if (report.closed) m_settings->clearHandChoices();
  if (report.detected) apply_detected(report.pcb);
}

void MainTab::log_report(const InfoReport& report) {
  for (const QString& line : report.lines) m_log->add_line(line);
  if (report.closed) m_log->add_separator();
}

void MainTab::apply_detected(const n64_pcb& pcb) {
  // Each selection moves only to a row carrying exactly the detected value, and never over a
  // value the user chose by hand since the last Info.
  const n64_detected_settings detected = n64_settings_for(pcb);
  if (detected.has_save) {
    if (!m_settings->ramTypeByHand()) m_settings->_setItem2(detected.ram_type);
    if (!m_settings->ramSizeByHand()) m_settings->_setItem3(detected.ram_size);
  }
  if (!m_settings->romSizeByHand()) m_settings->_setItem1(detected.rom_size);
}

void MainTab::push_read_rom() { request_job(kJobDumpRom); }
void MainTab::push_read_ram() { request_job(kJobReadSave); }
void MainTab::push_write_ram() { request_job(kJobWriteSave); }

bool MainTab::ended(const RequestEnd& end) {
  for (const QString& line : end.lines) m_log->add_line(line);
  if (end.separator) m_log->add_separator();
  return end.ended();
}

void MainTab::request_job(int32_t kind) {
  JobRequest request;
  request.kind = job_kind(kind);
  request.script_path = QFile::encodeName(default_script_path());
  if (ended(check_script(request))) return;
  // The cartridge first, as Info shows it: the sizes follow from it, and the dumper stays
  // claimed from here to the job's end.
  const InfoReport report = identify(request);
  log_report(report);
  if (!report.closed) return;
  if (report.detected) apply_detected(report.pcb);

  HandSizes hand;
  if (m_settings->romSizeByHand()) hand.rom_size = m_settings->getRomSize();
  if (m_settings->ramTypeByHand()) hand.ram_type = m_settings->getEEPType();
  if (m_settings->ramSizeByHand()) hand.ram_size = m_settings->getRamSize();
  QString sizes;
  const SizeGap gap = choose_sizes(request, hand, sizes);
  if (gap != SizeGap::kNone) {
    const bool save = request.kind->size == JobSize::kSave;
    m_log->add_line(gap == SizeGap::kNoSave ? tr("The cartridge has no save memory; choose a save size under Settings.")
                    : save ? tr("The cartridge was not identified; choose its save size under Settings.")
                           : tr("The cartridge was not identified; choose its ROM size under Settings."));
    return;
  }
  if (ended(check_save_type(request))) return;
  m_log->add_line(sizes);

  const FileQuestion& ask = request.kind->file == JobFile::kOutput ? m_ask_save : m_ask_open;
  // In the current directory, under the identified cartridge's title where there is one.
  const QString proposed = file_name_for_title(request.identified ? QString::fromStdString(request.cartridge.title) : QString(),
                                               QLatin1String(kind == kJobDumpRom ? "n64" : "sav"));
  const QString start = proposed.isEmpty() ? QStringLiteral(".") : QStringLiteral("./") + proposed;
  const QString filter = tr(request.kind->filter) + QStringLiteral(";;") + tr("All files (*)");
  // The name the dialog gives, in the bytes the system knows it by.
  request.file_path = QFile::encodeName(ask(this, tr(request.kind->caption), start, filter));
  if (request.file_path.isEmpty()) return;

  request.check = m_settings->getCheckType();
  if (kind == kJobDumpRom) {
    request.passes = m_settings->getPasses();
    if (m_settings->getReport()) request.report_path = request.file_path + ".txt";
    request.program = QStringLiteral("z64aradad " Z64_VERSION);
  }
  // The picks were this job's: once the cartridge is identified, the next job takes its sizes
  // again unless the user picks anew, so a size picked for one cartridge never cuts the next one's
  // dump. A cartridge nothing identifies keeps them: there is no other size to go on.
  if (report.detected) m_settings->clearHandChoices();
  setEnabledButtons(false);
  m_job_running = true;
  m_meter.start();
  start_job(*m_job, request);
  m_log->add_line(start_line(request));
}

void MainTab::push_write_flash() { m_log->add_line(tr("Not enabled in this client")); }

void MainTab::info(QString text) { m_log->add_line(text); }

void MainTab::setProgress(int ile, int max) {
  page_set_progress(m_progress, ile, max);
  // At rest (and at a job's closing 1 of 1) the bar shows its percentage; a transfer its bytes.
  if (max <= 1) {
    m_meter = JobProgress();
    m_progress->setFormat(QStringLiteral("%p%"));
  } else {
    m_progress->setFormat(m_meter.text(ile, max));
  }
}

// Cancel is the opposite of the job buttons: it can be pressed only while they cannot.
void MainTab::setEnabledButtons(bool stan) {
  for (QPushButton* button : {m_info_button, m_dump_button, m_read_ram_button, m_flash_button, m_write_ram_button})
    button->setEnabled(stan);
  m_cancel_button->setEnabled(!stan);
}

void MainTab::verdict(int level, QString text) { m_verdict = {level, text}; }

void MainTab::print_error(int err) {
  page_show_result(staticMetaObject.className(), m_log, m_progress, err, m_verdict);
  if (int s = interruption_signal())
    m_last_word = m_job->interruption_line(s, err == 1, QFile::decodeName(m_job->file_path));
  m_verdict = {};
  setEnabledButtons(true);
  m_job_running = false;
  if (m_close_waiting) emit jobEnded();
}

// Repeated close requests during one job all return true, but only the first logs the message.
bool MainTab::holdClose() {
  if (!m_job_running) return false;
  if (!m_close_waiting) m_log->add_line(tr("The job is still running; the window closes when it has finished."));
  m_close_waiting = true;
  return true;
}
