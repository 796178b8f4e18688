/*
 * Builds a user message as a list of pieces and turns it into one string only in render, where the
 * translation call is at hand. Arguments are texts themselves, so render calls itself on them
 * before fill_placeholders sets the results into the translated pattern.
 */
#include "user_text.h"

#include <utility>

UserText::UserText(const char* context, const char* source) { pieces_.push_back({context, source, {}}); }

UserText::UserText(std::string plain) {
  // An empty plain text adds no piece, so arg on it changes nothing.
  if (!plain.empty()) pieces_.push_back({nullptr, std::move(plain), {}});
}

UserText::UserText(const char* plain) : UserText(std::string(plain)) {}

UserText UserText::arg(const UserText& value) const {
  UserText out = *this;
  // Only the last piece takes the value: give a source its arguments before joining more text.
  if (!out.pieces_.empty()) out.pieces_.back().args.push_back(value);
  return out;
}

UserText& UserText::operator+=(const UserText& more) {
  pieces_.insert(pieces_.end(), more.pieces_.begin(), more.pieces_.end());
  return *this;
}

std::string UserText::render(const Translate& translate) const {
  std::string out;
  for (const Piece& p : pieces_) {
    if (!p.context) {
      out += p.text;
      continue;
    }
    std::vector<std::string> values;
    values.reserve(p.args.size());
    for (const UserText& a : p.args) values.push_back(a.render(translate));
    out += fill_placeholders(translate ? translate(p.context, p.text.c_str()) : p.text, values);
  }
  return out;
}

std::string fill_placeholders(const std::string& pattern, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(pattern.size());
  auto digit = [&](size_t at) { return at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9'; };
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || !digit(i + 1) || pattern[i + 1] == '0') {
      out += pattern[i];
      continue;
    }
    size_t n = size_t(pattern[i + 1] - '0');
    size_t end = i + 2;
    // At most two digits count: with 12 values, "%123" becomes the twelfth value followed by "3".
    if (digit(end)) n = n * 10 + size_t(pattern[end++] - '0');
    if (n > values.size()) {
      out.append(pattern, i, end - i);
    } else {
      out += values[n - 1];
    }
    i = end - 1;
  }
  return out;
}
