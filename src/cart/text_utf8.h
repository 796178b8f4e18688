// Texts of cartridge tables and headers as UTF-8, whatever the user's locale is.
#pragma once
#include <cstddef>
#include <string>

// The bytes of `text` up to its first zero byte (at most `length` of them), in the character set
// `charset` (an iconv name: "GBK", "UTF-8"), as UTF-8. A byte that starts no character of the set
// becomes U+FFFD, so the result is always valid UTF-8: a header read from a dirty contact holds
// any bytes.
std::string text_to_utf8(const char* charset, const char* text, size_t length);
