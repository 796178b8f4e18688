/*
 * Sets up a read-only, coloured log and appends to it. Verdicts and separators are built as HTML
 * and go through add_line(), so each addition also scrolls to the end.
 */
#include "console.h"

#include <QTextCursor>

#include "job_verdict.h"

Console::Console(QWidget* parent) : QTextEdit(parent) {
  setMinimumWidth(400);
  setReadOnly(true);
  QPalette p = palette();
  p.setBrush(QPalette::All, QPalette::Base, QBrush(QColor(112, 146, 190, 255)));
  setPalette(p);
  setFont(QFont("Courier", 14));
}

Console::~Console() = default;

void Console::add_line(const QString& text) {
  append(text);
  // textCursor() returns a copy, so the moved cursor has to be set back to scroll the view.
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

void Console::add_verdict(int level, const QString& text) {
  struct Look {
    const char* background;
    const char* text;
  };
  // Strong colours on the log's blue, each with the text colour that reads on it.
  static const Look kLooks[] = {{"#1b7a2e", "#ffffff"}, {"#ffbf00", "#000000"}, {"#c62828", "#ffffff"}};
  // A level that is neither good nor unverified falls to the red entry.
  const Look& look = kLooks[level == kVerdictGood ? 0 : level == kVerdictUnverified ? 1 : 2];
  add_line(QStringLiteral("<span style=\"background-color:%1; color:%2; font-weight:bold\">%3</span>")
               .arg(QLatin1String(look.background), QLatin1String(look.text), text.toHtmlEscaped()));
}

void Console::add_separator() { add_line(QStringLiteral("<hr><br>")); }
