// The file names the dialogs propose from a cartridge's title.
#include <gtest/gtest.h>

#include "file_name.h"
#include "text_print.h"

namespace {
TEST(FileName, TitlesBecomeSafeNames) {
  const struct {
    QString title, name;
  } cases[] = {
      {QString::fromUtf8("1080\u00B0 Snowboarding (Euro)"), QString::fromUtf8("1080\u00B0 Snowboarding (Euro).n64")},
      {"Zelda: Ocarina/Time? \"Best\" <of> a|b*", "Zelda_ Ocarina_Time_ _Best_ _of_ a_b_.n64"},
      {"back\\slash", "back_slash.n64"},
      {"  ..hidden  name.  ", "hidden name.n64"},  // no hidden file, no trailing dot
      {"-rf", "rf.n64"},                             // nothing a shell takes for an option
      {"tab\there\nline", "tab_here_line.n64"},
      {QString::fromUtf8("\u3069\u3046\u3076\u3064\u306E\u68EE"), QString::fromUtf8("\u3069\u3046\u3076\u3064\u306E\u68EE.n64")},
      {"", ""},
      {" . .. ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(file_name_for_title(c.title, "n64"), c.name) << c.title.toStdString();
}

TEST(FileName, LongTitlesAreCutAtWholeCharacters) {
  EXPECT_EQ(file_name_for_title(QString(300, 'x'), "sav"), QString(180, 'x') + ".sav");
  // Four bytes and two UTF-16 units each: never half a character.
  QString faces;
  for (int i = 0; i < 100; ++i) faces += QString::fromUtf8("\U0001F600");
  const QString name = file_name_for_title(faces, "sav");
  EXPECT_EQ(name, faces.left(2 * 45) + ".sav");
}
}  // namespace
