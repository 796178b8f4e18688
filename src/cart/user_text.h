// Texts for the user made below the toolkit: untranslated source texts and their arguments. The job
// or a front end translates them with the toolkit's translation call, in the context (a class name)
// each source text names, and puts the arguments in place.
#pragma once
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

// A source text to translate in `context` (a class name), both string literals. The translation
// tools find it as they find QT_TRANSLATE_NOOP (lupdate -tr-function-alias QT_TRANSLATE_NOOP+=Z64_TR).
#define Z64_TR(context, source) UserText(context, source)

// A text made of pieces in order. A piece is a source text to translate, with the values of its
// %1, %2, ... (texts themselves), or a plain text shown as it is (a name, a number, punctuation).
class UserText {
 public:
  // (context, source) -> the source's translation, UTF-8.
  using Translate = std::function<std::string(const char* context, const char* source)>;

  UserText() = default;
  // A source text; made through Z64_TR, so that the tools find it.
  UserText(const char* context, const char* source);
  // A plain text, UTF-8.
  UserText(std::string plain);  // NOLINT: implicit, so that plain texts join with +
  UserText(const char* plain);  // NOLINT

  // The value of the last piece's next placeholder (%1 first).
  UserText arg(const UserText& value) const;
  UserText arg(const UserText& first, const UserText& second) const { return arg(first).arg(second); }
  template <typename N, std::enable_if_t<std::is_integral_v<N>, int> = 0>
  UserText arg(N value) const {
    return arg(UserText(std::to_string(value)));
  }

  UserText& operator+=(const UserText& more);
  friend UserText operator+(UserText a, const UserText& b) { return a += b; }

  // The text with every source text translated (left as it is without `translate`) and every
  // placeholder %N replaced by its value in one pass, so a value that holds "%2" stays as it is.
  std::string render(const Translate& translate = nullptr) const;

 private:
  struct Piece {
    const char* context = nullptr;  // null: `text` is plain
    std::string text;
    std::vector<UserText> args;
  };
  std::vector<Piece> pieces_;
};

// `pattern` with each %N (N from 1 to 99) replaced by values[N-1], in one pass; a placeholder
// without a value stays as it is.
std::string fill_placeholders(const std::string& pattern, const std::vector<std::string>& values);
