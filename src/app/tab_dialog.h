// The main window: a dialog holding the three pages N64, Update and About.
#pragma once
#include <QDialog>

class QTabWidget;

class TabDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TabDialog(const QString& file_name, QWidget* parent = nullptr);

 private:
  QTabWidget* m_tabs;
};

// "Mmm dd yyyy", the day padded with a space: the date this program was built.
QString build_date();
