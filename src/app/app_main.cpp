#include "app_main.h"

#include <QApplication>
#include <cstring>

#include "about_config.h"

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

QString command_line_file(int argc, char** argv) {
  return argc >= 2 ? QString::fromUtf8(argv[1]) : QStringLiteral(".");
}
