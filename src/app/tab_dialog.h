// The main window: a dialog holding the three pages N64, Update and About.
#pragma once
#include <QDialog>

class MainTab;
class QTabWidget;

class TabDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TabDialog(const QString& file_name, QWidget* parent = nullptr);
  // What the job an interruption stopped did (MainTab::lastWord).
  const QString& lastWord() const;

 protected:
  // Both wait while the N64 page's job runs (Escape rejects a dialog).
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QTabWidget* m_tabs;
  MainTab* m_main;
};

// "Mmm dd yyyy", the day padded with a space: the date this program was built.
QString build_date();
