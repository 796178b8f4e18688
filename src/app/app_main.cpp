#include "app_main.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstring>

#include "about_config.h"
#include "interruption.h"

int g_check = 0;

void parse_params(int argc, char** argv) {
  if (argc < 1) return;  // an empty argv holds only its terminator
  for (char** arg = argv + 1; *arg; ++arg)
    if (strcmp(*arg, "-check") == 0) g_check = 1;
}

void set_high_dpi_attributes() {
  // Widgets, check boxes and combo arrows scale with the screen, not only the text.
  QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
  QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

void setup_application() {
  QApplication::setStyle("fusion");
  QCoreApplication::setOrganizationName("Dummy Project");
  QCoreApplication::setApplicationName("Dummy name");
  // Ties the window to its menu entry and icon on Wayland desktops.
  QGuiApplication::setDesktopFileName(QStringLiteral(Z64_APP_ID));
}

void close_on_interruption(QWidget* window) {
  const auto tr = [](const char* text) { return QCoreApplication::translate("MainTab", text).toUtf8(); };
  watch_interruptions(true,
                      tr("\nInterrupted: the window closes, after the job that runs if there is one (a save "
                         "write is finished, checked and the previous save written back first).\n"),
                      tr("Still waiting for the job: the cartridge must not keep half a save.\n"));
  if (interruption_notice_fd() < 0) return;
  auto* notice = new QSocketNotifier(interruption_notice_fd(), QSocketNotifier::Read, window);
  QObject::connect(notice, &QSocketNotifier::activated, window, [window, notice] {
    notice->setEnabled(false);
    window->close();
  });
}

QString command_line_file(int argc, char** argv) {
  return argc >= 2 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
}
