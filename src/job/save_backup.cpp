#include "save_backup.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr int kMaxTitleChars = 40;
constexpr int kMaxAttempts = 100;

QString errno_text(int error) { return QString::fromLocal8Bit(strerror(error)); }

// Letters, digits, '-' and '_' stay; every other run of characters becomes one '_'.
QString safe_title(const QString& title) {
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

bool sync_directory(const QByteArray& dir) {
  int fd = open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}
}  // namespace

QString save_backup_dir() {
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
  const QString stem = name.left(name.size() - 4);  // without ".sav"
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const QString path = dir + '/' + (attempt == 0 ? name : stem + QStringLiteral("-%1.sav").arg(attempt + 1));
    QFile file(path);
    // NewOnly: a file that is there, or appears meanwhile, is never overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (file.exists()) continue;
      reason = file.errorString();
      return {};
    }
    bool ok = file.write(reinterpret_cast<const char*>(save), qint64(length)) == qint64(length) && file.flush();
    reason = file.errorString();
    if (ok && fsync(file.handle()) != 0) ok = false, reason = errno_text(errno);
    file.close();
    if (ok && !sync_directory(QFile::encodeName(dir))) ok = false, reason = errno_text(errno);
    if (!ok) {
      file.remove();
      return {};
    }
    return path;
  }
  reason = errno_text(EEXIST);
  return {};
}
