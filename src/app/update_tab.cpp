/*
 * Lays out the update page and connects a worker's progress, result and log signals to its slots.
 * Text goes to the console, progress to the bar, and a result to both through page_show_result
 * before the button is enabled again. The button itself only writes a notice to the log and leaves
 * the worker idle.
 */
#include "update_tab.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "console.h"
#include "page.h"
#include "update_thread.h"

FirmwareUpdateTab::FirmwareUpdateTab(QWidget* parent) : QWidget(parent) {
  m_log = new Console(this);
  m_progress = new QProgressBar(this);
  m_update_button = new QPushButton(tr("Update Firmware"), this);

  m_button_layout = new QVBoxLayout;
  m_log_layout = new QVBoxLayout;
  m_progress_row = new QHBoxLayout;
  m_main_layout = new QVBoxLayout;
  m_button_layout->addWidget(m_update_button);
  m_log_layout->addWidget(m_log);
  m_progress_row->addWidget(m_progress);
  m_main_layout->addLayout(m_button_layout);
  m_main_layout->addLayout(m_log_layout);
  m_main_layout->addLayout(m_progress_row);
  setLayout(m_main_layout);

  // Signals and slots named as text are matched at run time, so a changed signature still compiles
  // but no longer connects.
  connect(m_update_button, SIGNAL(clicked(bool)), this, SLOT(push_update()));

  m_update = new UpdateThread;
  connect(m_update, SIGNAL(set_progress(int, int)), this, SLOT(setProgress(int, int)));
  connect(m_update, SIGNAL(error(int)), this, SLOT(print_error(int)));
  connect(m_update, SIGNAL(log(QString)), this, SLOT(info(QString)));

  setProgress(0, 1);
  m_log->add_line(tr("First turn off anti-virus software."));
  m_log->add_line(tr("Next press \"Update Firmware\" to update firmware."));
  m_log->add_line(tr("\r\n"));
}

// No parent deletes the worker. Destroying a QThread that is still running ends the program, so it
// must have finished by this point.
FirmwareUpdateTab::~FirmwareUpdateTab() { delete m_update; }

void FirmwareUpdateTab::push_update() { m_log->add_line(tr("Not enabled in this client")); }

void FirmwareUpdateTab::info(QString text) { m_log->add_line(text); }

void FirmwareUpdateTab::setEnabledButtons(bool stan) { m_update_button->setEnabled(stan); }

void FirmwareUpdateTab::setProgress(int ile, int max) { page_set_progress(m_progress, ile, max); }

// Runs for any result code, 0 included, so the button comes back after failure as well as success.
void FirmwareUpdateTab::print_error(int err) {
  page_show_result(staticMetaObject.className(), m_log, m_progress, err);
  setEnabledButtons(true);
}
