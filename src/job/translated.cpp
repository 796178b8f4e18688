/*
 * Turns toolkit-free texts into Qt strings by handing their renderer a callback that looks up each
 * piece in its own context.
 */
#include "translated.h"

#include <QCoreApplication>
#include <string>

QString translated(const UserText& text) {
  return QString::fromStdString(text.render([](const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
  }));
}

QStringList translated(const std::vector<UserText>& lines) {
  QStringList out;
  for (const UserText& line : lines) out << translated(line);
  return out;
}
