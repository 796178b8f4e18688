// Standard library: the regular expression engine behind the regexp class (compile, search, captures).
#include "sqstdstring.h"
#include <bitset>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace {

// A backtracking match gives up (no match) after this many steps or this recursion depth, so a
// pathological pattern costs bounded time and stack.
constexpr long kMaxSteps = 5000000;
constexpr int kMaxDepth = 2500;
constexpr int kMaxRepeat = 0xFFFF;

struct RexNode;
using RexSeq = std::vector<RexNode>;

struct RexNode {
    enum Kind { Set, Bol, Eol, WordBoundary, NotWordBoundary, Group } kind = Set;
    std::bitset<256> set;      // Set: the characters it accepts
    int min = 1, max = 1;      // repetition; max -1 is unbounded
    int capture = -1;          // Group: capture number, -1 when not capturing
    std::vector<RexSeq> alts;  // Group: the alternatives
};

std::bitset<256> class_of(int (*pred)(int))
{
    std::bitset<256> s;
    for (int c = 0; c < 256; c++)
        if (pred(c))
            s.set(c);
    return s;
}

int is_word(int c) { return isalnum(c) || c == '_'; }

bool is_word_at(const char *p, const char *bol, const char *eol, bool before)
{
    const char *q = before ? p - 1 : p;
    return q >= bol && q < eol && is_word((unsigned char)*q);
}

// Continuation of a match: called with the position where the rest of the pattern must start.
struct Cont {
    bool (*fn)(void *, const char *);
    void *ctx;
    bool operator()(const char *p) const { return fn(ctx, p); }
};

template <class F> Cont make_cont(F &f)
{
    return Cont{[](void *c, const char *p) { return (*static_cast<F *>(c))(p); }, &f};
}

class Parser {
public:
    Parser(const char *pattern, int &ncaptures) : p_(pattern), ncaps_(ncaptures) {}
    const char *error = nullptr;

    // pattern -> alternation END
    bool ParsePattern(RexNode &top)
    {
        top.kind = RexNode::Group;
        top.capture = 0;
        if (!ParseAlternation(top.alts))
            return false;
        if (*p_)
            return Fail("unexpected ')'");
        return true;
    }

private:
    const char *p_;
    int &ncaps_;

    bool Fail(const char *msg)
    {
        if (!error)
            error = msg;
        return false;
    }

    // alternation -> sequence { '|' sequence }
    bool ParseAlternation(std::vector<RexSeq> &alts)
    {
        for (;;) {
            alts.emplace_back();
            if (!ParseSequence(alts.back()))
                return false;
            if (*p_ != '|')
                return true;
            p_++;
        }
    }

    // sequence -> { atom [quantifier] }
    bool ParseSequence(RexSeq &seq)
    {
        while (*p_ && *p_ != '|' && *p_ != ')') {
            RexNode n;
            if (!ParseAtom(n) || !ParseQuantifier(n))
                return false;
            seq.push_back(std::move(n));
        }
        return true;
    }

    // atom -> '(' ['?:'] alternation ')' | '[' class ']' | '.' | '^' | '$' | '\' escape | char
    bool ParseAtom(RexNode &n)
    {
        char c = *p_++;
        switch (c) {
        case '(':
            n.kind = RexNode::Group;
            if (p_[0] == '?' && p_[1] == ':')
                p_ += 2;
            else
                n.capture = ++ncaps_;
            if (!ParseAlternation(n.alts))
                return false;
            if (*p_ != ')')
                return Fail("expected ')'");
            p_++;
            return true;
        case '[': return ParseClass(n);
        case '.': n.set.set(); return true;
        case '^': n.kind = RexNode::Bol; return true;
        case '$': n.kind = RexNode::Eol; return true;
        case '*':
        case '+':
        case '?':
        case '{': return Fail("nothing to repeat");
        case '\\':
            if (!*p_)
                return Fail("unfinished escape");
            if (*p_ == 'b' || *p_ == 'B') {
                n.kind = *p_++ == 'b' ? RexNode::WordBoundary : RexNode::NotWordBoundary;
                return true;
            }
            n.set = Escape(*p_++);
            return true;
        default: n.set.set((unsigned char)c); return true;
        }
    }

    // The characters one escape stands for: a control character, a predefined class or itself.
    static std::bitset<256> Escape(char c)
    {
        std::bitset<256> s;
        switch (c) {
        case 't': s.set('\t'); return s;
        case 'n': s.set('\n'); return s;
        case 'r': s.set('\r'); return s;
        case 'f': s.set('\f'); return s;
        case 'v': s.set('\v'); return s;
        case 'a': return class_of(isalpha);
        case 'A': return ~class_of(isalpha);
        case 'w': return class_of(is_word);
        case 'W': return ~class_of(is_word);
        case 's': return class_of(isspace);
        case 'S': return ~class_of(isspace);
        case 'd': return class_of(isdigit);
        case 'D': return ~class_of(isdigit);
        case 'x': return class_of(isxdigit);
        case 'X': return ~class_of(isxdigit);
        case 'c': return class_of(iscntrl);
        case 'C': return ~class_of(iscntrl);
        case 'p': return class_of(ispunct);
        case 'P': return ~class_of(ispunct);
        case 'l': return class_of(islower);
        case 'u': return class_of(isupper);
        default: s.set((unsigned char)c); return s;
        }
    }

    // class -> ['^'] { '\' escape | char ['-' char] } ']'
    bool ParseClass(RexNode &n)
    {
        bool negate = *p_ == '^';
        if (negate)
            p_++;
        if (*p_ == ']')
            return Fail("empty class");
        while (*p_ && *p_ != ']') {
            if (*p_ == '\\') {
                if (!p_[1])
                    return Fail("unfinished escape");
                n.set |= Escape(p_[1]);
                p_ += 2;
                continue;
            }
            unsigned char lo = (unsigned char)*p_++;
            if (*p_ == '-' && p_[1] && p_[1] != ']') {
                unsigned char hi = (unsigned char)p_[1];
                if (hi < lo)
                    return Fail("invalid range");
                for (int c = lo; c <= hi; c++)
                    n.set.set(c);
                p_ += 2;
            } else {
                n.set.set(lo);
            }
        }
        if (*p_ != ']')
            return Fail("expected ']'");
        p_++;
        if (negate)
            n.set.flip();
        return true;
    }

    bool ReadNumber(int &out)
    {
        if (!isdigit((unsigned char)*p_))
            return Fail("expected number");
        long n = 0;
        while (isdigit((unsigned char)*p_)) {
            n = n * 10 + (*p_++ - '0');
            if (n > kMaxRepeat)
                return Fail("repetition too large");
        }
        out = (int)n;
        return true;
    }

    // quantifier -> '*' | '+' | '?' | '{' n [',' [m]] '}'
    bool ParseQuantifier(RexNode &n)
    {
        switch (*p_) {
        case '*': n.min = 0; n.max = -1; p_++; return true;
        case '+': n.min = 1; n.max = -1; p_++; return true;
        case '?': n.min = 0; n.max = 1; p_++; return true;
        case '{':
            p_++;
            if (!ReadNumber(n.min))
                return false;
            n.max = n.min;
            if (*p_ == ',') {
                p_++;
                n.max = -1;
                if (*p_ != '}' && !ReadNumber(n.max))
                    return false;
            }
            if (*p_ != '}')
                return Fail("expected '}'");
            p_++;
            if (n.max != -1 && n.max < n.min)
                return Fail("invalid repetition");
            return true;
        default: return true;
        }
    }
};

} // namespace

struct SQRex {
    RexNode top;
    int ncaptures = 0; // groups with a capture, not counting the whole match
    std::vector<std::pair<const char *, const char *>> caps;
    const char *bol = nullptr, *eol = nullptr;
    long steps = 0;
    int depth = 0;
    bool aborted = false;

    bool Budget()
    {
        if (++steps > kMaxSteps || depth > kMaxDepth)
            aborted = true;
        return !aborted;
    }

    bool Assertion(RexNode::Kind k, const char *p) const
    {
        switch (k) {
        case RexNode::Bol: return p == bol;
        case RexNode::Eol: return p == eol;
        case RexNode::WordBoundary: return is_word_at(p, bol, eol, true) != is_word_at(p, bol, eol, false);
        default: return is_word_at(p, bol, eol, true) == is_word_at(p, bol, eol, false);
        }
    }

    bool MatchSeq(const RexSeq &seq, size_t i, const char *p, Cont k)
    {
        if (!Budget())
            return false;
        if (i == seq.size())
            return k(p);
        const RexNode &n = seq[i];
        auto rest = [&](const char *q) { return MatchSeq(seq, i + 1, q, k); };
        Cont next = make_cont(rest);
        depth++;
        bool ok = MatchNode(n, p, next);
        depth--;
        return ok;
    }

    bool MatchNode(const RexNode &n, const char *p, Cont next)
    {
        if (n.kind == RexNode::Group)
            return RepeatGroup(n, 0, p, next);
        if (n.kind != RexNode::Set)
            return Assertion(n.kind, p) ? next(p) : n.min == 0 && next(p);
        // Single characters: take as many as allowed, then give back one at a time.
        long count = 0;
        while ((n.max < 0 || count < n.max) && p + count < eol && n.set.test((unsigned char)p[count]))
            count++;
        for (; count >= n.min; count--) {
            if (next(p + count))
                return true;
            if (aborted)
                return false;
        }
        return false;
    }

    bool RepeatGroup(const RexNode &n, int count, const char *p, Cont k)
    {
        if (!Budget())
            return false;
        if (n.max < 0 || count < n.max) {
            for (const RexSeq &alt : n.alts) {
                std::pair<const char *, const char *> saved;
                if (n.capture >= 0)
                    saved = caps[n.capture];
                auto after = [&](const char *q) {
                    if (q == p && count >= n.min)
                        return false; // an empty iteration would loop for ever
                    if (n.capture >= 0)
                        caps[n.capture] = {p, q};
                    depth++;
                    bool ok = RepeatGroup(n, count + 1, q, k);
                    depth--;
                    if (!ok && n.capture >= 0)
                        caps[n.capture] = saved;
                    return ok;
                };
                if (MatchSeq(alt, 0, p, make_cont(after)))
                    return true;
                if (aborted)
                    return false;
            }
        }
        return count >= n.min && k(p);
    }

    // Tries the whole pattern at `start`; with `anchored_end` the match must reach eol.
    bool MatchAt(const char *start, bool anchored_end, const char **end)
    {
        caps.assign((size_t)ncaptures + 1, {nullptr, nullptr});
        auto done = [&](const char *q) {
            if (anchored_end && q != eol)
                return false;
            *end = q;
            return true;
        };
        depth = 0;
        return RepeatGroup(top, 0, start, make_cont(done));
    }
};

SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error)
{
    SQRex *exp = new SQRex;
    Parser parser(pattern ? pattern : "", exp->ncaptures);
    if (!parser.ParsePattern(exp->top)) {
        if (error)
            *error = parser.error;
        delete exp;
        return nullptr;
    }
    exp->caps.assign((size_t)exp->ncaptures + 1, {nullptr, nullptr});
    return exp;
}

void sqstd_rex_free(SQRex *exp)
{
    delete exp;
}

SQBool sqstd_rex_match(SQRex *exp, const SQChar *text)
{
    exp->bol = text;
    exp->eol = text + std::char_traits<char>::length(text);
    exp->steps = 0;
    exp->aborted = false;
    const char *end = nullptr;
    return exp->MatchAt(text, true, &end) ? SQTrue : SQFalse;
}

SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end, const SQChar **out_begin,
                             const SQChar **out_end)
{
    exp->bol = text_begin;
    exp->eol = text_end;
    exp->steps = 0;
    exp->aborted = false;
    for (const char *start = text_begin; start <= text_end && !exp->aborted; start++) {
        const char *end = nullptr;
        if (exp->MatchAt(start, false, &end)) {
            if (out_begin)
                *out_begin = start;
            if (out_end)
                *out_end = end;
            return SQTrue;
        }
    }
    return SQFalse;
}

SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin, const SQChar **out_end)
{
    return sqstd_rex_searchrange(exp, text, text + std::char_traits<char>::length(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex *exp)
{
    return exp->ncaptures + 1;
}

SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp)
{
    if (n < 0 || n > exp->ncaptures)
        return SQFalse;
    const auto &c = exp->caps[(size_t)n];
    subexp->begin = c.first;
    subexp->len = c.first ? c.second - c.first : 0;
    return SQTrue;
}
