/*
 * Sets up a blue, read-only text view in a Courier font and appends rich or plain text to it,
 * scrolling along with each addition.
 */
#include "console.h"

#include <QTextCursor>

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
  // textCursor() returns a copy, so the move takes effect only through setTextCursor(), which also
  // scrolls to it.
  QTextCursor cursor = textCursor();
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

void Console::add_separator() { add_line(QStringLiteral("<hr><br>")); }
