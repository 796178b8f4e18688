// The baseline: a minimal widgets program that shows one empty dialog and ends once it is shown.
#include <QApplication>
#include <QDialog>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle("fusion");
  QDialog dialog;
  dialog.show();
  QTimer::singleShot(0, &app, &QCoreApplication::quit);
  return QApplication::exec();
}
