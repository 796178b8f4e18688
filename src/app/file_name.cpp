#include "file_name.h"

#include <QRegularExpression>

namespace {
// Bytes of the name without its extension: well inside NAME_MAX (255), with room for what a user
// adds to the proposal.
constexpr int kMaxNameBytes = 180;
}  // namespace

QString file_name_for_title(const QString& title, const QString& extension) {
  QString name = title;
  name.replace(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|\x00-\x1F\x7F])")), QStringLiteral("_"));
  name = name.simplified();
  while (!name.isEmpty() && (name.front() == '.' || name.front() == ' ' || name.front() == '-')) name.remove(0, 1);
  while (!name.isEmpty() && (name.back() == '.' || name.back() == ' ')) name.chop(1);
  while (name.toUtf8().size() > kMaxNameBytes) name.chop(name.size() > 1 && QChar(name.back()).isLowSurrogate() ? 2 : 1);
  name = name.trimmed();
  if (name.isEmpty()) return {};
  return name + QLatin1Char('.') + extension;
}
