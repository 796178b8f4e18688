/*
 * Keeps a copy of a save under a name built from the cartridge's title and the time, in a per-user
 * data directory. Name and directory are worked out separately, and the writing step joins them,
 * trying numbered variants until a free path turns up.
 */
#include "save_backup.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include "job_files.h"

namespace {
constexpr int kMaxTitleChars = 40;
constexpr int kMaxAttempts = 100;

// Letters, digits, '-' and '_' stay; every other run of characters becomes one '_'.
QString safe_title(const QString& title) {
  // "Zelda: II!" becomes "Zelda_II": the colon gives one '_', the space after it adds none, and
  // the last '_' is cut off.
  QString out;
  for (QChar c : title.trimmed()) {
    if (c.isLetterOrNumber() || c == '-' || c == '_')
      out += c;
    else if (!out.endsWith('_'))
      out += '_';
  }
  while (out.endsWith('_')) out.chop(1);
  while (out.startsWith('_')) out.remove(0, 1);
  return out.isEmpty() ? QStringLiteral("save") : out.left(kMaxTitleChars);
}
}  // namespace

QString save_backup_dir() {
  // An unset variable reads as an empty string, which is not an absolute path, so it takes the
  // fallback too.
  QString base = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
  if (!QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/z64aradad/backups");
}

QString save_backup_name(const QString& title, const QDateTime& when) {
  return safe_title(title) + when.toString(QStringLiteral("-yyyyMMdd-HHmmss")) + QStringLiteral(".sav");
}

QString keep_save_backup(const unsigned char* save, size_t length, const QString& name, QString& reason) {
  const QString dir = save_backup_dir();
  if (!QDir().mkpath(dir)) {
    reason = QStringLiteral("cannot create %1").arg(dir);
    return {};
  }
  // The name must end in a four-character suffix, as save_backup_name's do.
  const QString stem = name.left(name.size() - 4);  // without ".sav"
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    // The second try ends in "-2.sav", the hundredth in "-100.sav".
    const QString path = dir + '/' + (attempt == 0 ? name : stem + QStringLiteral("-%1.sav").arg(attempt + 1));
    if (QFile::exists(path)) continue;
    // Unnamed until whole and on the disk, and never over a file that appeared meanwhile.
    OutputFile file(QFile::encodeName(path));
    // A failure here ends the search with its reason; only names already found taken lead to
    // another number.
    if (!file.create(reason) || !file.commit(save, length, reason, OutputFile::Existing::kKeep)) return {};
    return path;
  }
  reason = QString::fromLocal8Bit(strerror(EEXIST));
  return {};
}
