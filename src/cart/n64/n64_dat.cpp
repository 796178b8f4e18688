/*
 * Reads ROM lists in two text forms into one N64Dat, and adds the user's own lists to a dump
 * database. n64_parse_dat picks the form by the first non-blank character. The clrmamepro form is
 * cut into tokens and built into a tree of items, while the XML form is read in one pass with a
 * stack of open elements. Both hand a rom's fields to add_rom, so the same checks hold for either.
 * The first error ends the parse and reaches the caller with its line; n64_add_user_dats records
 * it and goes on with the next file.
 */
#include "n64_dat.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "byte_order.h"
#include "n64_good_dumps.h"

namespace {
// DATs nest three deep (header or game, rom); deeper text is no DAT, and must not exhaust the stack.
constexpr int kMaxDepth = 16;
// No-Intro's N64 DAT is 370 KB; a file this size is no DAT, and is not read into memory.
constexpr uintmax_t kMaxDatSize = 64u << 20;

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Its result is always false, so a parser can record the error and leave in one return statement.
bool fail(N64DatError& error, size_t line, std::string what) {
  error = {line, std::move(what)};
  return false;
}

// Counts the newlines in the half-open range from..to, cut off at the end of the text.
size_t lines_in(const std::string& text, size_t from, size_t to) {
  size_t n = 0;
  for (size_t i = from; i < to && i < text.size(); ++i) n += text[i] == '\n';
  return n;
}

bool hex_bytes(const std::string& text, uint8_t* out, size_t count) {
  // The exact length is required up front, so the loop fills precisely count bytes of out.
  if (text.size() != 2 * count) return false;
  for (size_t i = 0; i < 2 * count; ++i) {
    // The cast matters for bytes above 0x7F: a negative char is not a valid argument for the
    // character functions.
    char c = char(std::tolower(static_cast<unsigned char>(text[i])));
    int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    if (v < 0) return false;
    // The high digit assigns and the low one is merged in, so out needs no clearing: "3F" gives
    // 0x30, then 0x3F. After a bad digit, out may be partly written.
    out[i / 2] = uint8_t((i % 2) ? (out[i / 2] | v) : (v << 4));
  }
  return true;
}

bool decimal(const std::string& text, uint32_t& out) {
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; 4294967296 passes
  // here but fails the range check below. On failure out keeps its value.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > UINT32_MAX) return false;
  out = uint32_t(v);
  return true;
}

// One rom's fields, from either form; a rom without an MD5 is skipped.
bool add_rom(const Attributes& fields, size_t line, N64Dat& dat, N64DatError& error) {
  N64DatRom rom;
  bool named = false, sized = false, has_md5 = false;
  // Fields may come in any order, and keys not listed here are ignored. When a key is repeated,
  // the later value replaces the earlier one.
  for (const auto& [key, value] : fields) {
    bool ok = true;
    if (key == "name") {
      named = !value.empty();
      // Only the last dot starts the extension: "Game (V1.1).v64" becomes the name "Game (V1.1)"
      // with the byte-swapped order.
      size_t dot = value.rfind('.');
      rom.name = dot == std::string::npos ? value : value.substr(0, dot);
      std::string ext = dot == std::string::npos ? std::string() : value.substr(dot + 1);
      for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (ext == "v64") rom.order = N64ByteOrder::kByteSwapped;
      if (ext == "n64") rom.order = N64ByteOrder::kWordSwapped;
    } else if (key == "size") {
      ok = sized = decimal(value, rom.size);
    } else if (key == "crc") {
      uint8_t b[4];
      ok = hex_bytes(value, b, 4);
      // Big-endian reading keeps the digits as written: "1A2B3C4D" becomes 0x1A2B3C4D.
      rom.crc32 = bytes::get_be32(b);
    } else if (key == "md5") {
      ok = has_md5 = hex_bytes(value, rom.md5, sizeof rom.md5);
    } else if (key == "sha1") {
      ok = hex_bytes(value, rom.sha1, sizeof rom.sha1);
    }
    if (!ok) return fail(error, line, "the rom's " + key + " \"" + value + "\" is not valid");
  }
  // Checked only after all fields are seen, and before the MD5 test, so a rom that would be
  // skipped must still have a name and a size.
  if (!named || !sized) return fail(error, line, "a rom without a name or a size");
  if (has_md5) dat.roms.push_back(std::move(rom));
  return true;
}

// ---------------------------------------------------------------- clrmamepro text form

struct Token {
  // Brackets carry no text. Quoted and bare words share one kind, so a quoted "(" is a word and
  // opens no block.
  enum Kind { kOpen, kClose, kWord } kind;
  std::string text;
  size_t line;
};

// Cuts the text into brackets and words: rom ( name "a b.z64" ) gives five tokens, with the quotes
// removed. Each token keeps its line for later error messages.
bool tokenize(const std::string& text, std::vector<Token>& out, N64DatError& error) {
  size_t line = 1;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\n') ++line;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '(' || c == ')') {
      out.push_back({c == '(' ? Token::kOpen : Token::kClose, {}, line});
      ++i;
    } else if (c == '"') {
      // Stopping at a newline as well reports a missing quote on its own line, and leaves every
      // newline to the counter above. There are no escapes, and "" gives an empty word.
      size_t end = text.find_first_of("\"\n", i + 1);
      if (end == std::string::npos || text[end] == '\n') return fail(error, line, "a quoted text is not closed");
      out.push_back({Token::kWord, text.substr(i + 1, end - i - 1), line});
      i = end + 1;
    } else {
      // A bracket ends a bare word even without a space, so rom( gives the word rom and an opening
      // bracket.
      size_t end = i;
      while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '(' &&
             text[end] != ')' && text[end] != '"')
        ++end;
      out.push_back({Token::kWord, text.substr(i, end - i), line});
      i = end;
    }
  }
  return true;
}

// A key has either a value or nested items, and the other member stays empty.
struct Item {
  std::string key, value;
  std::vector<Item> items;  // of a block `key ( ... )`
  size_t line;
};

// Items up to the ')' that closes the block opened at open_line (0: the top level, up to the end).
bool parse_items(const std::vector<Token>& t, size_t& i, size_t open_line, int depth, std::vector<Item>& out,
                 N64DatError& error) {
  // The top level is depth 0, so 16 nested blocks are accepted and the 17th fails before its items
  // are read.
  if (depth > kMaxDepth) return fail(error, open_line, "blocks nested too deeply");
  while (i < t.size()) {
    const Token& key = t[i];
    if (key.kind == Token::kClose) {
      // Token lines start at 1, so an open_line of 0 can only mean the top level.
      if (open_line == 0) return fail(error, key.line, "')' without its '('");
      // The index is shared with the calling level, which continues right after this bracket.
      ++i;
      return true;
    }
    if (key.kind == Token::kOpen) return fail(error, key.line, "'(' without a name before it");
    // The bounds test comes first because it guards t[i + 1]. A closing bracket right after a key
    // means that the value is absent.
    if (i + 1 >= t.size() || t[i + 1].kind == Token::kClose)
      return fail(error, key.line, "\"" + key.text + "\" has no value");
    Item item{key.text, {}, {}, key.line};
    const Token& value = t[i + 1];
    i += 2;
    if (value.kind == Token::kOpen) {
      // Passing the bracket's own line lets an unclosed block be reported where it was opened, not
      // at the end of the text.
      if (!parse_items(t, i, value.line, depth + 1, item.items, error)) return false;
    } else {
      item.value = value.text;
    }
    out.push_back(std::move(item));
  }
  if (open_line != 0) return fail(error, open_line, "'(' is not closed");
  return true;
}

bool parse_clrmamepro(const std::string& text, N64Dat& dat, N64DatError& error) {
  std::vector<Token> tokens;
  if (!tokenize(text, tokens, error)) return false;
  std::vector<Item> top;
  size_t i = 0;
  if (!parse_items(tokens, i, 0, 0, top, error)) return false;
  for (const Item& block : top) {
    if (block.key == "clrmamepro") {
      for (const Item& field : block.items) {
        if (field.key == "version") dat.version = field.value;
        if (field.key == "name") dat.name = field.value;
      }
    }
    // Blocks of other kinds are passed over without an error, including the header block once its
    // fields are taken.
    if (block.key != "game" && block.key != "machine" && block.key != "resource") continue;
    for (const Item& rom : block.items) {
      if (rom.key != "rom") continue;
      Attributes fields;
      for (const Item& field : rom.items) fields.emplace_back(field.key, field.value);
      if (!add_rom(fields, rom.line, dat, error)) return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- Logiqx XML form

void append_utf8(std::string& out, uint32_t cp) {
  // Writes one to four bytes depending on the size of the code point: U+00E9 becomes C3 A9. The
  // caller has already limited cp to 0x10FFFF, which fits the four-byte form.
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

bool decode_entities(const std::string& raw, std::string& out, size_t line, N64DatError& error) {
  static const std::pair<const char*, char> kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  // Clearing first means that the decoded text replaces what out held before.
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    size_t end = raw.find(';', i);
    // The largest code point, written &#x10FFFF;, has its semicolon 9 places after the ampersand,
    // so the limit does not cut it off. A stray ampersand is thus not paired with a semicolon far
    // away.
    if (end == std::string::npos || end - i > 10) return fail(error, line, "an '&' that starts no entity");
    std::string name = raw.substr(i + 1, end - i - 1);
    bool known = false;
    for (const auto& [entity, ch] : kNamed)
      if (name == entity) {
        out += ch;
        known = true;
      }
    if (!known && name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      std::string digits = name.substr(hex ? 2 : 1);
      char* stop = nullptr;
      unsigned long cp = digits.empty() ? 0 : std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
      // stop is set only when there are digits, so the empty test must come first. The whole text
      // has to be consumed: &#xE9; gives 233, while &#12a; is refused.
      known = !digits.empty() && *stop == '\0' && cp > 0 && cp <= 0x10FFFF;
      if (known) append_utf8(out, uint32_t(cp));
    }
    if (!known) return fail(error, line, "unknown entity &" + name + ";");
    // Leaves i on the semicolon, which the loop's increment then passes.
    i = end;
  }
  return true;
}

// The name and attributes of a start tag's inside (between '<' and '>' or "/>").
bool parse_tag(const std::string& inside, size_t line, std::string& name, Attributes& attributes, N64DatError& error) {
  // False past the end as well, so the loops that skip blanks stop there without a check of their
  // own.
  auto space = [&](size_t i) { return i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i])); };
  size_t i = 0;
  while (i < inside.size() && !space(i)) ++i;
  name = inside.substr(0, i);
  if (name.empty()) return fail(error, line, "a tag without a name");
  for (;;) {
    while (space(i)) ++i;
    // The only successful way out: the tag must end right after its name, a complete attribute or
    // blanks.
    if (i >= inside.size()) return true;
    size_t eq = inside.find('=', i);
    if (eq == std::string::npos) return fail(error, line, "<" + name + ">: an attribute without a value");
    std::string key = inside.substr(i, eq - i);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
    i = eq + 1;
    while (space(i)) ++i;
    if (i >= inside.size() || (inside[i] != '"' && inside[i] != '\''))
      return fail(error, line, "<" + name + ">: the value of " + key + " is not quoted");
    // The search is for the same quote that opened the value, so the other kind may stand inside
    // it.
    size_t close = inside.find(inside[i], i + 1);
    if (close == std::string::npos) return fail(error, line, "<" + name + ">: the value of " + key + " is not closed");
    std::string value;
    if (!decode_entities(inside.substr(i + 1, close - i - 1), value, line, error)) return false;
    attributes.emplace_back(key, value);
    i = close + 1;
  }
}

bool parse_xml(const std::string& text, N64Dat& dat, N64DatError& error) {
  struct Open {
    std::string name;
    size_t line;
  };
  std::vector<Open> open;
  // Comments and declarations do not clear it, so text on both sides of a comment is joined: 1<!--
  // x -->2 is read as 12.
  std::string content;  // the text since the last tag
  size_t line = 1, i = 0;
  bool any_element = false;
  // Moves i past the end mark and counts the lines crossed. On failure line is still where the
  // construct began, which is the place to report.
  auto skip_to = [&](const char* end, const char* what) {
    size_t at = text.find(end, i);
    if (at == std::string::npos) return fail(error, line, std::string(what) + " is not closed");
    line += lines_in(text, i, at);
    i = at + std::char_traits<char>::length(end);
    return true;
  };
  while (i < text.size()) {
    size_t lt = text.find('<', i);
    if (lt == std::string::npos) lt = text.size();
    content.append(text, i, lt - i);
    line += lines_in(text, i, lt);
    i = lt;
    if (i >= text.size()) break;
    // The comment test must come before the one for "<!", which would match a comment too.
    if (text.compare(i, 4, "<!--") == 0) {
      if (!skip_to("-->", "a comment")) return false;
    } else if (text.compare(i, 2, "<?") == 0) {
      if (!skip_to("?>", "a declaration")) return false;
    } else if (text.compare(i, 2, "<!") == 0) {
      // <!DOCTYPE ...>, with an internal subset in brackets
      size_t at = i + 2;
      int brackets = 0;
      // A '>' inside the brackets belongs to a declaration of the internal subset and does not end
      // the document type.
      while (at < text.size() && (text[at] != '>' || brackets > 0)) {
        brackets += text[at] == '[' ? 1 : text[at] == ']' ? -1 : 0;
        ++at;
      }
      if (at >= text.size()) return fail(error, line, "a document type is not closed");
      line += lines_in(text, i, at);
      i = at + 1;
    } else {
      size_t at = i + 1;
      char quote = 0;
      // A '>' within quotes is part of an attribute value, as in name="a>b", and does not end the
      // tag. The other kind of quote inside a value changes nothing.
      while (at < text.size() && (quote || text[at] != '>')) {
        if (text[at] == '"' || text[at] == '\'') quote = quote == text[at] ? 0 : quote ? quote : text[at];
        ++at;
      }
      if (at >= text.size()) return fail(error, line, "a tag is not closed");
      // Kept before line moves on, so errors in a tag spread over several lines name the line
      // where it starts.
      const size_t tag_line = line;
      line += lines_in(text, i, at);
      std::string inside = text.substr(i + 1, at - i - 1);
      i = at + 1;
      if (!inside.empty() && inside[0] == '/') {
        std::string name = inside.substr(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
        // Elements must close in reverse order of opening, so only the innermost open one may
        // match.
        if (open.empty() || open.back().name != name)
          return fail(error, tag_line, "</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back().name + ">"));
        // The element being closed is on top of the stack and its parent just below. Only a direct
        // child of header sets the DAT's name or version; a name element inside a game does not.
        const bool in_header = open.size() >= 2 && open[open.size() - 2].name == "header";
        std::string* field = !in_header ? nullptr : name == "version" ? &dat.version : name == "name" ? &dat.name : nullptr;
        if (field && !decode_entities(content, *field, tag_line, error)) return false;
        open.pop_back();
      } else {
        bool empty = !inside.empty() && inside.back() == '/';
        if (empty) inside.pop_back();
        std::string name;
        Attributes attributes;
        if (!parse_tag(inside, tag_line, name, attributes, error)) return false;
        // Fails only when nothing is open and an element was seen before, which means that the
        // first root has already ended.
        if (!open.empty() || !any_element) any_element = true;
        else return fail(error, tag_line, "a second root element <" + name + ">");
        // The data is all in the attributes, so the rom is added at its start tag, whether or not
        // the element is empty.
        if (name == "rom" && !add_rom(attributes, tag_line, dat, error)) return false;
        // An empty element has no closing tag to take it off the stack again, so it is never put
        // there.
        if (!empty) open.push_back({name, tag_line});
      }
      content.clear();
    }
  }
  if (!open.empty()) return fail(error, open.back().line, "<" + open.back().name + "> is not closed");
  if (!any_element) return fail(error, line, "no XML element");
  return true;
}
}  // namespace

std::optional<N64Dat> n64_parse_dat(const std::string& text, N64DatError& error) {
  N64Dat dat;
  // A byte order mark is no part of the text; lines are counted alike without it.
  const std::string body = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
  size_t first = body.find_first_not_of(" \t\r\n");
  // Blank text counts as the clrmamepro form. It parses without error and is then refused below
  // for having no roms.
  const bool xml = first != std::string::npos && body[first] == '<';
  if (!(xml ? parse_xml(body, dat, error) : parse_clrmamepro(body, dat, error))) return std::nullopt;
  if (dat.roms.empty()) {
    fail(error, 1, "no rom with an MD5, so nothing can be matched");
    return std::nullopt;
  }
  return dat;
}

std::string n64_user_dat_dir() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A variable set to an empty text counts as unset. With only HOME=/home/user the result is
  // /home/user/.local/share/z64aradad/dat; with neither variable it is empty, and the caller then
  // looks in no directory.
  std::string base = data && *data ? data : home && *home ? std::string(home) + "/.local/share" : std::string();
  return base.empty() ? base : base + "/z64aradad/dat";
}

std::vector<N64DatProblem> n64_add_user_dats(N64DumpDatabase& database, const std::vector<std::string>& extra) {
  std::vector<std::string> paths;
  // With an error code given, a directory that does not exist yields no entries instead of an
  // exception, so having no DAT directory is not a problem to report.
  std::error_code ec;
  const std::string dir = n64_user_dat_dir();
  if (!dir.empty())
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
      if (entry.is_regular_file(ec)) paths.push_back(entry.path().string());
  // Directory order is unspecified, so sorting makes the order of adding repeatable. The extra
  // paths follow in the order given.
  std::sort(paths.begin(), paths.end());
  paths.insert(paths.end(), extra.begin(), extra.end());

  std::vector<N64DatProblem> problems;
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    // The file type is checked too, because on some systems opening a directory as a stream
    // succeeds.
    if (!std::filesystem::is_regular_file(path, ec) || !in) {
      problems.push_back({path, {0, "cannot be read"}});
      continue;
    }
    // Checked before the contents are read. If the size cannot be found, file_size returns the
    // largest value of its type, so the file is refused here as well.
    if (std::filesystem::file_size(path, ec) > kMaxDatSize) {
      problems.push_back({path, {1, "too large for a DAT"}});
      continue;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    N64DatError error;
    std::optional<N64Dat> dat = n64_parse_dat(text, error);
    if (dat)
      database.add(*dat, std::filesystem::path(path).filename().string());
    else
      problems.push_back({path, error});
  }
  return problems;
}
