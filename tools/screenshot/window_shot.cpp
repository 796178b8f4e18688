// window_shot: the window as a newcomer sees it after Info and a dump of the cartridge in the
// dumper, saved as a PNG. Run it on the offscreen platform against a mounted z64sim (see
// scripts/screenshot.sh); the dump goes into the current directory.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QPushButton>
#include <QThread>

#include <cstdio>

#include "app_main.h"
#include "main_tab.h"
#include "tab_dialog.h"

namespace {
constexpr int kDeadlineMs = 120000;
// The offscreen platform has no desktop to choose a font; this is a common desktop's.
constexpr int kDesktopFontPoints = 10;

QPushButton* button(const QWidget* page, const QString& text) {
  for (QPushButton* b : page->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: window_shot OUT.png\n", stderr);
    return 2;
  }
  set_high_dpi_attributes();
  QApplication app(argc, argv);
  setup_application();
  QApplication::setFont(QFont(QStringLiteral("Sans Serif"), kDesktopFontPoints));
  TabDialog window(QStringLiteral("."));
  window.setWindowFlags(Qt::Window);
  // The size it opens at on a desktop; the offscreen screen is smaller than a laptop's.
  window.resize(window.sizeHint());
  window.show();
  auto* page = window.findChild<MainTab*>();
  // The dialog taken as the user would: the name it proposes, in the current directory.
  page->setFileQuestions(
      [](QWidget*, const QString&, const QString& start, const QString&) { return QDir::cleanPath(QDir::current().absoluteFilePath(start)); },
      {});

  page->push_info();
  QPushButton* dump = button(page, QStringLiteral("Dump"));
  dump->click();
  QElapsedTimer clock;
  clock.start();
  while (!dump->isEnabled() && clock.elapsed() < kDeadlineMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  QApplication::processEvents();
  if (!dump->isEnabled()) {
    fputs("window_shot: the dump did not end\n", stderr);
    return 1;
  }
  if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
    fprintf(stderr, "window_shot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
