// Texts of the cartridge libraries: bytes of the tables and headers as UTF-8, and the lines for the
// user as source texts with their values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_utf8.h"
#include "user_text.h"

namespace {

TEST(TextToUtf8, CharacterSetsAndBytesThatDoNotDecode) {
  const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* what;
    const char* charset;
    std::string bytes;
    size_t length;
    std::string want;
  } cases[] = {
      // The long vowel mark A9 60 lies outside GB2312.
      {"GBK beyond GB2312", "GBK", "\xA5\xB4\xA9\x60\xA5\xEB\xA5\xC7\xA5\xF3\xA5\xA2\xA5\xA4\x20\x30\x30\x37", 64,
       "\u30b4\u30fc\u30eb\u30c7\u30f3\u30a2\u30a4 007"},
      {"GBK symbol", "GBK", "1080\xA1\xE3 Snowboarding (Euro)", 64, "1080\u00b0 Snowboarding (Euro)"},
      {"GBK lead byte cut off at the end", "GBK", "ab\xA5", 64, "ab" + kBad},
      {"GBK byte no code starts with", "GBK", "a\xFFz", 64, "a" + kBad + "z"},
      {"UTF-8 kept", "UTF-8", "Pok\xC3\xA9mon", 64, "Pok\xC3\xA9mon"},
      {"stray bytes of a dirty contact", "UTF-8", "A\xFF\xC3(B", 64, "A" + kBad + kBad + "(B"},
      {"ends at the first zero byte", "UTF-8", std::string("POKEMON\0RED", 11), 64, "POKEMON"},
      {"or at the length", "UTF-8", "ABCDEFGHIJKLMNOPQ", 16, "ABCDEFGHIJKLMNOP"},
      {"a long text", "GBK", std::string(600, 'x') + "\xA1\xE3", 700, std::string(600, 'x') + "\u00b0"},
      {"no converter for the set: ASCII only", "no-such-set", "a\xA1\xE3z", 64, "a" + kBad + kBad + "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text_to_utf8(c.charset, c.bytes.data(), std::min(c.length, c.bytes.size())), c.want);
  }
}

// What the job does with a text: each source text through a translation in its context, values
// put in place in one pass.
TEST(UserText, TranslatesEachSourceAndFillsItsPlaceholders) {
  auto upper = [](const char* context, const char* source) { return std::string(context) + "[" + source + "]"; };
  UserText line = Z64_TR("Page", "%1 of %2; ").arg(3).arg(Z64_TR("Page", "pages")) + "name %2" +
                  Z64_TR("Other", "size %1").arg(std::string("%1"));
  EXPECT_EQ(line.render(), "3 of pages; name %2size %1");
  EXPECT_EQ(line.render(upper), "Page[3 of Page[pages]; ]name %2Other[size %1]");
  // A value with a placeholder in it stays as it is; a placeholder without a value too.
  EXPECT_EQ(Z64_TR("Page", "%1 and %2 and %3").arg("%2", "b").render(), "%2 and b and %3");
}

TEST(UserText, Placeholders) {
  const std::vector<std::string> values = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
  struct Case {
    const char* pattern;
    const char* want;
  } cases[] = {
      {"%1%1 %3", "aa c"}, {"100% sure %", "100% sure %"}, {"%0 %", "%0 %"}, {"%12x", "lx"},
      {"%13", "%13"},      {"%9%10", "ij"},
  };
  for (const Case& c : cases) EXPECT_EQ(fill_placeholders(c.pattern, values), c.want) << c.pattern;
}

}  // namespace
