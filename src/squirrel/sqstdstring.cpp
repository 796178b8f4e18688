// Standard library: format, strip, split, escape, startswith/endswith and the regexp class.
#include "sqstdstring.h"
#include "sqstdreg.h"
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>

namespace {

// Longest width or precision a format directive may ask for (two digits).
constexpr int kMaxFormatDigits = 2;

// The bytes of the string at idx (strings may hold zeros, so the length comes from the VM).
std::string string_arg(HSQUIRRELVM v, SQInteger idx)
{
    const SQChar *s = nullptr;
    if (SQ_FAILED(sq_getstring(v, idx, &s)))
        return std::string();
    return std::string(s, (size_t)sq_getsize(v, idx));
}

// printf of one value with a directive built by the caller; the result is appended to out.
template <class T> void append_printf(std::string &out, const std::string &directive, T value)
{
    char small[128];
    int n = snprintf(small, sizeof small, directive.c_str(), value);
    if (n < 0)
        return;
    if ((size_t)n < sizeof small) {
        out.append(small, (size_t)n);
        return;
    }
    std::string big((size_t)n + 1, '\0');
    snprintf(&big[0], big.size(), directive.c_str(), value);
    out.append(big.data(), (size_t)n);
}

bool read_digits(const char *&p, std::string &directive)
{
    int count = 0;
    while (isdigit((unsigned char)*p)) {
        if (++count > kMaxFormatDigits)
            return false;
        directive += *p++;
    }
    return true;
}

SQRESULT format_into(HSQUIRRELVM v, SQInteger fmtidx, std::string &out)
{
    const SQChar *fmt = nullptr;
    if (SQ_FAILED(sq_getstring(v, fmtidx, &fmt)))
        return sq_throwerror(v, "format must be a string");
    const char *p = fmt, *end = fmt + sq_getsize(v, fmtidx);
    SQInteger param = fmtidx + 1, top = sq_gettop(v);
    while (p < end) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        if (p[1] == '%') {
            out += '%';
            p += 2;
            continue;
        }
        std::string directive = "%";
        p++;
        while (*p && strchr("-+ #0", *p))
            directive += *p++;
        if (!read_digits(p, directive))
            return sq_throwerror(v, "width format too long");
        if (*p == '.') {
            directive += *p++;
            if (!read_digits(p, directive))
                return sq_throwerror(v, "precision format too long");
        }
        if (param > top)
            return sq_throwerror(v, "not enough paramters for the given format string");
        char conv = *p++;
        SQInteger i = 0;
        SQFloat f = 0;
        switch (conv) {
        case 'd':
        case 'i':
            if (!sqstd_tointeger(v, param, &i))
                return sq_throwerror(v, "integer expected for the specified format");
            append_printf(out, directive + "lld", (long long)i);
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            if (!sqstd_tointeger(v, param, &i))
                return sq_throwerror(v, "integer expected for the specified format");
            append_printf(out, directive + "ll" + conv, (unsigned long long)i);
            break;
        case 'c':
            if (!sqstd_tointeger(v, param, &i))
                return sq_throwerror(v, "integer expected for the specified format");
            append_printf(out, directive + "c", (int)(unsigned char)i);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            if (!sqstd_tofloat(v, param, &f))
                return sq_throwerror(v, "float expected for the specified format");
            append_printf(out, directive + conv, (double)f);
            break;
        case 's': {
            if (sq_gettype(v, param) != OT_STRING)
                return sq_throwerror(v, "string expected for the specified format");
            // the text ends at its first zero byte, as printf sees it
            const SQChar *s = nullptr;
            sq_getstring(v, param, &s);
            append_printf(out, directive + "s", s);
            break;
        }
        default: return sq_throwerror(v, "invalid format");
        }
        param++;
    }
    return SQ_OK;
}

SQInteger string_format(HSQUIRRELVM v)
{
    SQChar *out = nullptr;
    SQInteger len = 0;
    if (SQ_FAILED(sqstd_format(v, 2, &len, &out)))
        return SQ_ERROR;
    sq_pushstring(v, out, len);
    return 1;
}

bool is_space(char c)
{
    return isspace((unsigned char)c) != 0;
}

// Strips white space from the chosen ends of the string argument.
SQInteger strip_ends(HSQUIRRELVM v, bool left, bool right)
{
    std::string s = string_arg(v, 2);
    size_t b = 0, e = s.size();
    while (left && b < e && is_space(s[b]))
        b++;
    while (right && e > b && is_space(s[e - 1]))
        e--;
    // lstrip alone returns the rest as a C string: it ends at the first zero byte
    sq_pushstring(v, s.data() + b, right ? (SQInteger)(e - b) : (SQInteger)strlen(s.c_str() + b));
    return 1;
}

SQInteger string_strip(HSQUIRRELVM v) { return strip_ends(v, true, true); }
SQInteger string_lstrip(HSQUIRRELVM v) { return strip_ends(v, true, false); }
SQInteger string_rstrip(HSQUIRRELVM v) { return strip_ends(v, false, true); }

// Splits the text (up to its first zero byte) at any of the separator bytes; an empty last piece is
// dropped, so "" gives no pieces and "a," one.
SQInteger string_split(HSQUIRRELVM v)
{
    const SQChar *s = nullptr, *seps = nullptr;
    sq_getstring(v, 2, &s);
    sq_getstring(v, 3, &seps);
    if (sq_getsize(v, 3) == 0)
        return sq_throwerror(v, "empty separators string");
    // the text ends at its first zero byte, the separators run their whole length
    size_t nseps = (size_t)sq_getsize(v, 3);
    sq_newarray(v, 0);
    const SQChar *start = s;
    for (; *s; s++) {
        if (memchr(seps, *s, nseps)) {
            sq_pushstring(v, start, s - start);
            sq_arrayappend(v, -2);
            start = s + 1;
        }
    }
    if (s > start) {
        sq_pushstring(v, start, s - start);
        sq_arrayappend(v, -2);
    }
    return 1;
}

// Escapes quotes, backslashes and zero bytes with a backslash and other unprintable bytes as \x and
// the byte's value as a signed char in hex (so 0x80 becomes \xffffff80). A hex escape keeps at most
// four times the text's length less one characters, the rest of its room being zero bytes: a single
// "\n" becomes "\x0" and a zero byte.
SQInteger string_escape(HSQUIRRELVM v)
{
    std::string s = string_arg(v, 2), out;
    const size_t room = s.size() * 4 - 1;
    for (char c : s) {
        const char *esc = nullptr;
        switch (c) {
        case '\\': esc = "\\\\"; break;
        case '"': esc = "\\\""; break;
        case '\'': esc = "\\'"; break;
        case '\0': esc = "\\0"; break;
        default: break;
        }
        if (esc) {
            out += esc;
        } else if (c < 0 || !isprint(c)) {
            char hex[16];
            size_t n = (size_t)snprintf(hex, sizeof hex, "\\x%02x", (unsigned)(int)c);
            out.append(hex, std::min(n, room));
            out.append(n - std::min(n, room), '\0');
        } else {
            out += c;
        }
    }
    sq_pushstring(v, out.data(), (SQInteger)out.size());
    return 1;
}

SQInteger string_startswith(HSQUIRRELVM v)
{
    std::string s = string_arg(v, 2), cmp = string_arg(v, 3);
    sq_pushbool(v, s.compare(0, cmp.size(), cmp) == 0 && cmp.size() <= s.size() ? SQTrue : SQFalse);
    return 1;
}

SQInteger string_endswith(HSQUIRRELVM v)
{
    std::string s = string_arg(v, 2), cmp = string_arg(v, 3);
    bool ok = cmp.size() <= s.size() && s.compare(s.size() - cmp.size(), cmp.size(), cmp) == 0;
    sq_pushbool(v, ok ? SQTrue : SQFalse);
    return 1;
}

// regexp class ----------------------------------------------------------------------------------------

const SQChar *const kRegexpTag = "std_regexp";

SQRex *self_rex(HSQUIRRELVM v)
{
    SQUserPointer up = nullptr;
    if (SQ_FAILED(sq_getinstanceup(v, 1, &up, (SQUserPointer)kRegexpTag)))
        return nullptr;
    return static_cast<SQRex *>(up);
}

#define SELF_REX(v, r)                                      \
    SQRex *r = self_rex(v);                                 \
    if (!r)                                                 \
        return sq_throwerror(v, "the regexp is invalid");

SQInteger rex_release(SQUserPointer p, SQInteger)
{
    sqstd_rex_free(static_cast<SQRex *>(p));
    return 1;
}

SQInteger rex_constructor(HSQUIRRELVM v)
{
    const SQChar *pattern = nullptr, *error = nullptr;
    sq_getstring(v, 2, &pattern);
    SQRex *rex = sqstd_rex_compile(pattern, &error);
    if (!rex)
        return sq_throwerror(v, error ? error : "invalid regular expression");
    if (SQ_FAILED(sq_setinstanceup(v, 1, rex))) {
        sqstd_rex_free(rex);
        return sq_throwerror(v, "cannot create regexp");
    }
    sq_setreleasehook(v, 1, rex_release);
    return 0;
}

void push_range(HSQUIRRELVM v, SQInteger begin, SQInteger end)
{
    sq_newtable(v);
    sq_pushstring(v, "begin", -1);
    sq_pushinteger(v, begin);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "end", -1);
    sq_pushinteger(v, end);
    sq_newslot(v, -3, SQFalse);
}

// Searches the string argument from the optional start index up to the next zero byte; false when
// nothing matches or the start lies outside the string.
bool search_arg(HSQUIRRELVM v, SQRex *rex, const SQChar **str, const SQChar **begin, const SQChar **end)
{
    SQInteger start = 0;
    sq_getstring(v, 2, str);
    if (sq_gettop(v) > 2)
        sq_getinteger(v, 3, &start);
    if (start < 0 || start > sq_getsize(v, 2))
        return false;
    bool found = sqstd_rex_search(rex, *str + start, begin, end) != SQFalse;
    sq_chargework(v, sqstd_rex_steps(rex));
    return found;
}

SQInteger rex_search(HSQUIRRELVM v)
{
    SELF_REX(v, rex);
    const SQChar *str, *begin, *end;
    if (search_arg(v, rex, &str, &begin, &end))
        push_range(v, begin - str, end - str);
    else
        sq_pushnull(v);
    return 1;
}

SQInteger rex_capture(HSQUIRRELVM v)
{
    SELF_REX(v, rex);
    const SQChar *str, *begin, *end;
    if (!search_arg(v, rex, &str, &begin, &end)) {
        sq_pushnull(v);
        return 1;
    }
    SQInteger n = sqstd_rex_getsubexpcount(rex);
    sq_newarray(v, 0);
    for (SQInteger i = 0; i < n; i++) {
        SQRexMatch m;
        sqstd_rex_getsubexp(rex, i, &m);
        // An empty capture reports the range 0..0.
        SQInteger b = m.len > 0 ? m.begin - str : 0;
        push_range(v, b, b + (m.len > 0 ? m.len : 0));
        sq_arrayappend(v, -2);
    }
    return 1;
}

SQInteger rex_match(HSQUIRRELVM v)
{
    SELF_REX(v, rex);
    const SQChar *str = nullptr;
    sq_getstring(v, 2, &str);
    bool ok = sqstd_rex_match(rex, str) != SQFalse;
    sq_chargework(v, sqstd_rex_steps(rex));
    sq_pushbool(v, ok ? SQTrue : SQFalse);
    return 1;
}

SQInteger rex_subexpcount(HSQUIRRELVM v)
{
    SELF_REX(v, rex);
    sq_pushinteger(v, sqstd_rex_getsubexpcount(rex));
    return 1;
}

SQInteger rex_typeof(HSQUIRRELVM v)
{
    sq_pushstring(v, "regexp", -1);
    return 1;
}

const SQRegFunction rex_methods[] = {
    {"constructor", rex_constructor, 2, ".s"},
    {"search", rex_search, -2, "xsn"},
    {"match", rex_match, 2, "xs"},
    {"capture", rex_capture, -2, "xsn"},
    {"subexpcount", rex_subexpcount, 1, "x"},
    {"_typeof", rex_typeof, 1, "x"},
    {nullptr, nullptr, 0, nullptr}};

const SQRegFunction string_functions[] = {
    {"format", string_format, -2, ".s"},
    {"strip", string_strip, 2, ".s"},
    {"lstrip", string_lstrip, 2, ".s"},
    {"rstrip", string_rstrip, 2, ".s"},
    {"split", string_split, 3, ".ss"},
    {"escape", string_escape, 2, ".s"},
    {"startswith", string_startswith, 3, ".ss"},
    {"endswith", string_endswith, 3, ".ss"},
    {nullptr, nullptr, 0, nullptr}};

} // namespace

SQRESULT sqstd_format(HSQUIRRELVM v, SQInteger nformatstringidx, SQInteger *outlen, SQChar **output)
{
    std::string out;
    if (SQ_FAILED(format_into(v, nformatstringidx, out)))
        return SQ_ERROR;
    SQChar *buf = sq_getscratchpad(v, (SQInteger)out.size() + 1);
    memcpy(buf, out.data(), out.size());
    buf[out.size()] = '\0';
    *outlen = (SQInteger)out.size();
    *output = buf;
    return SQ_OK;
}

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v)
{
    sq_pushstring(v, "regexp", -1);
    if (SQ_FAILED(sq_newclass(v, SQFalse))) {
        sq_pop(v, 1);
        return SQ_ERROR;
    }
    sq_settypetag(v, -1, (SQUserPointer)kRegexpTag);
    sqstd_addfunctions(v, rex_methods, false);
    sq_newslot(v, -3, SQFalse);
    sqstd_addfunctions(v, string_functions, false);
    return SQ_OK;
}
