#include "tab_dialog.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "about_tab.h"
#include "main_tab.h"
#include "update_tab.h"

namespace {
// What a desktop adds around a window: a title bar of up to about 30 pixels and borders.
constexpr int kFrameAllowance = 40;
}  // namespace

// Fixed when this source file is compiled, not when the program is linked.
QString build_date() { return QStringLiteral(__DATE__); }

TabDialog::TabDialog(const QString& file_name, QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("Z64 Aradad 3.0 build - ") + build_date());
  const QFileInfo file_info(file_name);
  m_tabs = new QTabWidget;
  m_main = new MainTab;
  m_tabs->addTab(m_main, tr("N64"));
  m_tabs->addTab(new FirmwareUpdateTab, tr("Update"));
  m_tabs->addTab(new TabAbout(file_info), tr("About"));
  auto* layout = new QVBoxLayout;
  layout->addWidget(m_tabs);
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  connect(m_main, &MainTab::jobEnded, this, &QDialog::close);
  // Shown at full size rather than the share of the screen a first show allows an unsized window,
  // but never larger than the screen leaves room for with a title bar.
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  resize(sizeHint().boundedTo(screen.size() - QSize(kFrameAllowance, kFrameAllowance)));
}

const QString& TabDialog::lastWord() const { return m_main->lastWord(); }

void TabDialog::closeEvent(QCloseEvent* event) {
  // A close event starts out accepted, so it must be ignored explicitly to keep the window open.
  if (m_main->holdClose()) return event->ignore();
  QDialog::closeEvent(event);
}

void TabDialog::reject() {
  if (!m_main->holdClose()) QDialog::reject();
}
