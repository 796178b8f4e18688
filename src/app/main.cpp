#include <QApplication>
#include <memory>

#include "app_main.h"
#include "tab_dialog.h"

int main(int argc, char** argv) {
  parse_params(argc, argv);
  QApplication app(argc, argv);
  setup_application();
  auto window = std::make_unique<TabDialog>(command_line_file(argc, argv));
  window->setWindowFlags(Qt::Window);
  window->show();
  const int result = QApplication::exec();
  window.reset();
  return result;
}
