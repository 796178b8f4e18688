// The cartridge libraries' lines reach the user through the toolkit's translation, in the N64
// page's context, each piece on its own and the values put in afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include "n64_header.h"
#include "n64_verify.h"
#include "translated.h"

namespace {

// Stands for a loaded translation: every source text comes back bracketed with its context.
class Bracketing : public QTranslator {
 public:
  QString translate(const char* context, const char* source, const char*, int) const override {
    return QString("<%1:%2>").arg(QString::fromLatin1(context), QString::fromUtf8(source));
  }
  bool isEmpty() const override { return false; }
};

class Translated : public testing::Test {
 protected:
  void SetUp() override { QCoreApplication::installTranslator(&translator_); }
  void TearDown() override { QCoreApplication::removeTranslator(&translator_); }
  int argc_ = 1;
  char name_[8] = "test";
  char* argv_[1] = {name_};
  QCoreApplication app_{argc_, argv_};
  Bracketing translator_;
};

TEST_F(Translated, EachSourceTextInTheN64PagesContext) {
  n64_pcb pcb;
  pcb.title = "1080\u00b0 Snowboarding (Euro)";
  pcb.rom_size = 16777216;
  const QStringList lines = translated(n64_cartridge_lines(pcb));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[1], QString::fromUtf8("<MainTab:Title: >1080\u00b0 Snowboarding (Euro)"));
  EXPECT_EQ(lines[2], "<MainTab:ROM Size: >16384<MainTab:KB>");
  EXPECT_EQ(translated(n64_not_detected_lines())[0], "<MainTab:Can not auto detect cartridge information.>");
}

TEST_F(Translated, ValuesGoInAfterTheTranslationAndStayAsTheyAre) {
  // A DAT whose name holds a placeholder: the line number takes %2 of the text only.
  const QStringList lines =
      translated(n64_dat_problem_lines({{"/dats/a%2.dat", {7, "no 'game'"}}, {"/dats/b.dat", {}}}));
  EXPECT_EQ(lines, QStringList({"<MainTab:DAT /dats/a%2.dat, line 7: no 'game'; it is ignored.>",
                                "<MainTab:DAT /dats/b.dat cannot be read; it is ignored.>"}));
  QCoreApplication::removeTranslator(&translator_);
  EXPECT_EQ(translated(n64_dat_problem_lines({{"/dats/a%2.dat", {7, "no 'game'"}}}))[0],
            "DAT /dats/a%2.dat, line 7: no 'game'; it is ignored.");
}

}  // namespace
