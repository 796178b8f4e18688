#include "text_utf8.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);
constexpr size_t kFailed = static_cast<size_t>(-1);
}  // namespace

std::string text_to_utf8(const char* charset, const char* text, size_t length) {
  size_t left = strnlen(text, length);
  std::string out;
  out.reserve(left);
  iconv_t cd = iconv_open("UTF-8", charset);
  // iconv reads its input through a pointer to non-const; it never writes there.
  char* in = const_cast<char*>(text);
  while (left > 0) {
    if (cd == kNoConverter) {
      // A C library without a converter for the set: ASCII still comes through.
      if (static_cast<unsigned char>(*in) < 0x80)
        out += *in;
      else
        out += kReplacement;
      ++in;
      --left;
      continue;
    }
    char piece[256];
    char* put = piece;
    size_t room = sizeof piece;
    size_t result = iconv(cd, &in, &left, &put, &room);
    out.append(piece, size_t(put - piece));
    if (result != kFailed || errno == E2BIG) continue;
    // An invalid or cut-short sequence: its first byte is replaced, the rest read afresh.
    out += kReplacement;
    ++in;
    --left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  if (cd != kNoConverter) iconv_close(cd);
  return out;
}
