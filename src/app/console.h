// The read-only, ever-growing log view of an operations page.
#pragma once
#include <QTextEdit>

class Console : public QTextEdit {
 public:
  explicit Console(QWidget* parent);
  ~Console() override;

  // Appends one paragraph and keeps the newest line in view.
  void add_line(const QString& text);
  // Appends a job's verdict line (level: JobVerdictLevel), marked by its colour: green, amber or red.
  void add_verdict(int level, const QString& text);
  // Closes a block of output with a rule and an empty line.
  void add_separator();
};
