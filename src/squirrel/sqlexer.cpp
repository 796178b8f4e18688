// Lexer: turns script text into tokens with their line and column.
#include "sqlexer.h"

#include <cstdlib>
#include <cstring>

// Scanning is driven by next(), which skips blanks and comments, records where the token starts,
// then chooses a reader from the first character: word, number, string or operator. The token kind
// goes to tok and its value to sval, ival or fval, so a caller must take the value before asking
// for the next token. The cursor moves through advance(), which keeps the line and column counters
// in step with it. Failures leave by the exception error() throws, so the readers have no failure
// result to check. The two tables serve both next() and tokname().
static const struct {
    const char *word;
    int tok;
} kKeywords[] = {
    {"base", TK_BASE},         {"break", TK_BREAK},       {"case", TK_CASE},         {"catch", TK_CATCH},
    {"class", TK_CLASS},       {"clone", TK_CLONE},       {"continue", TK_CONTINUE}, {"const", TK_CONST},
    {"default", TK_DEFAULT},   {"delete", TK_DELETE},     {"do", TK_DO},     {"else", TK_ELSE},         {"enum", TK_ENUM},
    {"extends", TK_EXTENDS},   {"for", TK_FOR},           {"foreach", TK_FOREACH},   {"function", TK_FUNCTION},
    {"if", TK_IF},             {"in", TK_IN},             {"local", TK_LOCAL},       {"null", TK_NULL},
    {"resume", TK_RESUME},     {"return", TK_RETURN},     {"switch", TK_SWITCH},     {"this", TK_THIS},
    {"throw", TK_THROW},       {"try", TK_TRY},           {"typeof", TK_TYPEOF},     {"while", TK_WHILE},
    {"yield", TK_YIELD},       {"constructor", TK_CONSTRUCTOR}, {"instanceof", TK_INSTANCEOF},
    {"true", TK_TRUE},         {"false", TK_FALSE},       {"static", TK_STATIC},     {"__LINE__", TK_LINE},
    {"__FILE__", TK_FILE},
};

// The first match wins in next(), so a longer operator must stand before its own prefix: with ">>"
// ahead of ">>>", the text ">>>" would come out as TK_SHR and '>'.
static const struct {
    const char *text;
    int tok;
} kOperators[] = {
    {"<=>", TK_CMP3}, {">>>", TK_USHR}, {"...", TK_VARPARAMS}, {"==", TK_EQ}, {"!=", TK_NE},
    {"<=", TK_LE},    {">=", TK_GE},    {"&&", TK_AND},        {"||", TK_OR}, {"++", TK_INC},
    {"--", TK_DEC},   {"+=", TK_PLUSEQ}, {"-=", TK_MINUSEQ},   {"*=", TK_MULEQ}, {"/=", TK_DIVEQ},
    {"%=", TK_MODEQ}, {"<<", TK_SHL},   {">>", TK_SHR},        {"<-", TK_NEWSLOT}, {"::", TK_DOUBLECOLON},
    {"</", TK_ATTR_OPEN}, {"/>", TK_ATTR_CLOSE},
};

std::string SQLexer::tokname(int tok) {
    if (tok == TK_EOF) return "end of file";
    if (tok < 256) return std::string(1, (char)tok);
    switch (tok) {
    case TK_IDENTIFIER: return "identifier";
    case TK_STRING: return "string literal";
    case TK_INTEGER: return "integer";
    case TK_FLOAT: return "float";
    }
    for (auto &k : kKeywords)
        if (k.tok == tok) return k.word;
    for (auto &o : kOperators)
        if (o.tok == tok) return o.text;
    return "?";
}

void SQLexer::error(const std::string &msg) const { throw SQCompileError{msg, line, errcol}; }

void SQLexer::advance() {
    // Counted even at the end of the source, where p, line and col stay put.
    errcol++;
    if (p >= end) return;
    if (*p == '\n') {
        line++;
        col = 1;
    } else {
        col++;
    }
    p++;
}

void SQLexer::skipblockcomment() {
    advance();
    advance();
    for (;;) {
        if (p >= end) error("missing \"*/\" in comment");
        if (*p == '*' && peekc(1) == '/') {
            advance();
            advance();
            return;
        }
        advance();
    }
}

// Returns -1 for anything else, including the -1 peekc() gives at the end of the source, so digit
// loops need no separate end check.
static int sq_hexval(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Example: 0xE9 takes the two-byte form, 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
void SQLexer::appendutf8(unsigned c) {
    if (c < 0x80) {
        sval += (char)c;
    } else if (c < 0x800) {
        sval += (char)(0xC0 | (c >> 6));
        sval += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        sval += (char)(0xE0 | (c >> 12));
        sval += (char)(0x80 | ((c >> 6) & 0x3F));
        sval += (char)(0x80 | (c & 0x3F));
    } else {
        sval += (char)(0xF0 | ((c >> 18) & 0x07));
        sval += (char)(0x80 | ((c >> 12) & 0x3F));
        sval += (char)(0x80 | ((c >> 6) & 0x3F));
        sval += (char)(0x80 | (c & 0x3F));
    }
}

// Expects the cursor on the opening quote. Single and double quotes share the loop; only
// afterwards does a single-quoted text become an integer. A verbatim string keeps backslashes and
// newlines as they are.
int SQLexer::readstring(int quote, bool verbatim) {
    advance(); // opening quote
    sval.clear();
    for (;;) {
        int c = peekc();
        if (c < 0) error("unfinished string");
        if (c == '\n' && !verbatim) error("newline in a constant");
        if (c == quote) {
            // A doubled quote stands for one quote character: @"a""b" yields a"b.
            if (verbatim && peekc(1) == quote) {
                sval += (char)quote;
                advance();
                advance();
                continue;
            }
            advance();
            break;
        }
        if (c == '\\' && !verbatim) {
            advance();
            // After a backslash that ends the source e is -1, which lands in the default case and
            // raises an error.
            int e = peekc();
            switch (e) {
            case 't': sval += '\t'; break;
            case 'a': sval += '\a'; break;
            case 'b': sval += '\b'; break;
            case 'n': sval += '\n'; break;
            case 'r': sval += '\r'; break;
            case 'v': sval += '\v'; break;
            case 'f': sval += '\f'; break;
            case '0': sval += '\0'; break;
            case '\\': sval += '\\'; break;
            case '"': sval += '"'; break;
            case '\'': sval += '\''; break;
            case 'x':
            case 'u':
            case 'U': {
                // These are upper limits, and one digit is enough: "\x414" is the byte 0x41
                // followed by the character '4'.
                int maxdigits = e == 'x' ? 2 : e == 'u' ? 4 : 8;
                advance();
                if (sq_hexval(peekc()) < 0) error("hexadecimal number expected");
                unsigned v = 0;
                for (int n = 0; n < maxdigits && sq_hexval(peekc()) >= 0; n++) {
                    v = v * 16 + (unsigned)sq_hexval(peekc());
                    advance();
                }
                if (e == 'x') sval += (char)v;
                else appendutf8(v);
                // The digit loop already stands on the next unread character; the advance() after
                // the switch would swallow it.
                continue;
            }
            default: error("unrecognised escaper char");
            }
            advance();
            continue;
        }
        sval += (char)c;
        advance();
    }
    if (quote == '\'') {
        if (sval.empty()) error("empty constant");
        // The size is in bytes, so a single non-ASCII character written in UTF-8 is also too long.
        if (sval.size() > 1) error("constant too long");
        // The byte is sign-extended: 'A' is 65, '\xFF' is -1.
        ival = (SQInteger)(signed char)sval[0];
        return tok = TK_INTEGER;
    }
    return tok = TK_STRING;
}

// Numbers as Squirrel 3.1 reads them: '0x' with no digits is 0, a leading 0 makes an octal
// number only when an octal digit follows, and a decimal number swallows every further digit, dot and
// exponent (the text up to the first one that does not fit is its value).
int SQLexer::readnumber() {
    const char *start = p;
    auto digit = [&](bool octal) { return peekc() >= '0' && peekc() <= (octal ? '7' : '9'); };
    uint64_t v = 0;
    advance();
    if (*start == '0' && (peekc() == 'x' || peekc() == 'X')) {
        advance();
        int digits = 0;
        for (; sq_hexval(peekc()) >= 0; digits++) {
            v = (v << 4) | (uint64_t)sq_hexval(peekc());
            advance();
        }
        // Sixteen digits fill the 64 bits, so 0xFFFFFFFFFFFFFFFF becomes -1. Leading zeros count
        // towards the limit.
        if (digits > 16) error("too many digits for an Hex number");
        ival = (SQInteger)v;
        return tok = TK_INTEGER;
    }
    // Example: 017 gives 1 * 8 + 7 = 15, 018 stops at the 8 and is an error, and 08 skips this
    // branch to be read as decimal 8.
    if (*start == '0' && digit(true)) {
        for (; digit(true); advance()) v = v * 8 + (uint64_t)(peekc() - '0');
        if (digit(false)) error("invalid octal number");
        ival = (SQInteger)v;
        return tok = TK_INTEGER;
    }
    bool isfloat = false;
    while (peekc() == '.' || digit(false) || peekc() == 'e' || peekc() == 'E') {
        if (peekc() == '.' || peekc() == 'e' || peekc() == 'E') isfloat = true;
        if (peekc() == 'e' || peekc() == 'E') {
            advance();
            if (peekc() == '+' || peekc() == '-') advance();
            // The digit is only checked here; the advance() below consumes it.
            if (!digit(false)) error("exponent expected");
        }
        advance();
    }
    std::string text(start, (size_t)(p - start));
    if (isfloat) {
        fval = (SQFloat)strtod(text.c_str(), nullptr);
        return tok = TK_FLOAT;
    }
    // Without a dot or exponent the text holds digits only. Unsigned arithmetic makes an oversized
    // number wrap modulo 2^64.
    for (char c : text) v = v * 10 + (uint64_t)(c - '0');
    ival = (SQInteger)v;
    return tok = TK_INTEGER;
}

int SQLexer::next() {
    prevtok = tok;
    prevnewline = false;
    for (;;) {
        int c = peekc();
        if (c == '\n') {
            prevnewline = true;
            advance();
            // Set after advance(), which would otherwise add one more.
            errcol = 1;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            advance();
        } else if (c == '#' || (c == '/' && peekc(1) == '/')) {
            while (p < end && *p != '\n') advance();
        } else if (c == '/' && peekc(1) == '*') {
            skipblockcomment();
        } else {
            break;
        }
    }
    tokline = line;
    tokcol = col;
    int c = peekc();
    // The cursor does not move, so further calls keep returning TK_EOF.
    if (c < 0) return tok = TK_EOF;
    if (isalpha(c) || c == '_') {
        const char *start = p;
        while (p < end && (isalnum((unsigned char)*p) || *p == '_')) advance();
        sval.assign(start, (size_t)(p - start));
        for (auto &k : kKeywords)
            if (sval == k.word) return tok = k.tok;
        return tok = TK_IDENTIFIER;
    }
    // A sign or a leading dot is not part of a number: "-5" is '-' and then 5.
    if (c >= '0' && c <= '9') return readnumber();
    if (c == '"' || c == '\'') return readstring(c, false);
    if (c == '@' && peekc(1) == '"') {
        advance();
        return readstring('"', true);
    }
    for (auto &o : kOperators) {
        size_t n = strlen(o.text);
        // The remaining length is tested first so that memcmp cannot read past the end.
        if ((size_t)(end - p) >= n && memcmp(p, o.text, n) == 0) {
            for (size_t i = 0; i < n; i++) advance();
            return tok = o.tok;
        }
    }
    if (c == '.' && peekc(1) == '.') { // '...' matched above
        advance();
        advance();
        error("invalid token '..'");
    }
    // any other character is a token of its own, for the parser to refuse
    if (iscntrl(c)) error("unexpected character(control)");
    advance();
    return tok = c;
}
