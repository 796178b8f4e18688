/*
 * Looks beside the executable first, so that copy wins when both exist, and resolves the installed
 * path from the executable's directory, not the working directory.
 */
#include "script_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

QString default_script_path() {
  const QString dir = QCoreApplication::applicationDirPath();
  const QString beside = dir + QStringLiteral("/mapper/n64.nut");
  if (QFile::exists(beside)) return beside;
  // Z64_DATA_FROM_BIN: the share directory relative to the installed executable's.
  const QString installed = QDir::cleanPath(dir + QStringLiteral("/" Z64_DATA_FROM_BIN "/mapper/n64.nut"));
  return QFile::exists(installed) ? installed : beside;
}
