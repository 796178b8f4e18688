// The program's own start-up up to its first shown window, then the end.
#include <QApplication>
#include <QTimer>

#include "app_main.h"
#include "tab_dialog.h"

int main(int argc, char** argv) {
  parse_params(argc, argv);
  set_high_dpi_attributes();
  QApplication app(argc, argv);
  setup_application();
  TabDialog window(command_line_file(argc, argv));
  window.setWindowFlags(Qt::Window);
  window.show();
  QTimer::singleShot(0, &app, &QCoreApplication::quit);
  return QApplication::exec();
}
