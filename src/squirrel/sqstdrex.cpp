// Standard library: the regular expression engine behind the regexp class (compile, search, captures).
//
// Scripts written for Squirrel 3.1 depend on its matcher's exact results, so this one works the same
// way: a pattern compiles to a chain of nodes, and matching walks the chain once, without
// backtracking. A repetition takes items while it may and stops early only when the node after it
// would match at that point; `.*b` therefore stops at the first "b" and "11bb" does not match it whole.
#include "sqstdstring.h"
#include <cctype>
#include <cstring>
#include <vector>

namespace {

// Node types above every character value; a node whose type is a (signed) character matches it.
enum : int {
    OP_GREEDY = 256, // left: the repeated node, right: min << 16 | max (max 0xFFFF: unbounded)
    OP_OR,           // left, right: the alternatives' chains
    OP_EXPR,         // a capturing group: left is its chain, right its capture number
    OP_NOCAPEXPR,    // (?:...)
    OP_DOT,
    OP_CLASS,        // [...]: left is the chain of chars, ranges and classes
    OP_NCLASS,       // [^...]
    OP_CCLASS,       // \d, \w...: left is the class letter
    OP_RANGE,        // in a class: left..right
    OP_EOL,
    OP_BOL,
    OP_WB,           // \b or \B: left is 'b' or 'B'
    OP_MB,           // \mXY: a balanced run from X to its matching Y; left X, right Y
};

constexpr int kUnbounded = 0xFFFF;
// Deeper group nesting than this is refused, keeping the recursive compiler and matcher in stack.
constexpr int kMaxNesting = 1000;
// A match gives up (no match) after this many node visits, so a pattern whose repetitions probe each
// other costs bounded time.
constexpr long kMaxSteps = 20000000;

struct Node {
    int type;
    int left = -1, right = -1, next = -1;
};

struct CompileError {
    const char *msg;
};

int byte_class(int cls, char ch)
{
    int c = (unsigned char)ch;
    switch (cls) {
    case 'a': return isalpha(c);
    case 'A': return !isalpha(c);
    case 'w': return isalnum(c) || c == '_';
    case 'W': return !isalnum(c) && c != '_';
    case 's': return isspace(c);
    case 'S': return !isspace(c);
    case 'd': return isdigit(c);
    case 'D': return !isdigit(c);
    case 'x': return isxdigit(c);
    case 'X': return !isxdigit(c);
    case 'c': return iscntrl(c);
    case 'C': return !iscntrl(c);
    case 'p': return ispunct(c);
    case 'P': return !ispunct(c);
    case 'l': return islower(c);
    case 'u': return isupper(c);
    default: return 0;
    }
}

bool is_space(char c)
{
    return isspace((unsigned char)c) != 0;
}

} // namespace

struct SQRex {
    std::vector<Node> nodes;
    std::vector<SQRexMatch> matches; // kept between matches, as groups not reached leave them
    int nsubexpr = 0;
    const char *bol = nullptr, *eol = nullptr;
    int currsubexp = 0;
    long steps = 0;

    // ---------------------------------------------------------------- compiler
    const char *p = nullptr;
    int nesting = 0;

    [[noreturn]] static void Error(const char *msg) { throw CompileError{msg}; }

    int NewNode(int type)
    {
        Node n;
        n.type = type;
        if (type == OP_EXPR)
            n.right = nsubexpr++;
        nodes.push_back(n);
        return (int)nodes.size() - 1;
    }

    void Expect(char c)
    {
        if (*p != c)
            Error("expected paren");
        p++;
    }

    static bool Printable(char c) { return isprint((unsigned char)c) != 0; }

    // One character of a class range's end: an escape gives its control character or itself.
    char EscapeChar()
    {
        if (*p == '\\') {
            p++;
            switch (*p) {
            case 'v': p++; return '\v';
            case 'n': p++; return '\n';
            case 't': p++; return '\t';
            case 'r': p++; return '\r';
            case 'f': p++; return '\f';
            default: return *p ? *p++ : *p;
            }
        }
        if (!Printable(*p))
            Error("letter expected");
        return *p++;
    }

    int CharNode(bool inclass)
    {
        if (*p == '\\') {
            p++;
            char c = *p;
            switch (c) {
            case 'n': p++; return NewNode('\n');
            case 't': p++; return NewNode('\t');
            case 'r': p++; return NewNode('\r');
            case 'f': p++; return NewNode('\f');
            case 'v': p++; return NewNode('\v');
            case 'a': case 'A': case 'w': case 'W': case 's': case 'S': case 'd': case 'D':
            case 'x': case 'X': case 'c': case 'C': case 'p': case 'P': case 'l': case 'u': {
                p++;
                int n = NewNode(OP_CCLASS);
                nodes[(size_t)n].left = c;
                return n;
            }
            case 'm': {
                // also inside a class, where it takes its two characters and matches nothing
                p++;
                if (!p[0] || !p[1])
                    Error("balanced chars expected");
                if (p[0] == p[1])
                    Error("open/close char can't be the same");
                int n = NewNode(OP_MB);
                nodes[(size_t)n].left = p[0];
                nodes[(size_t)n].right = p[1];
                p += 2;
                return n;
            }
            case 'b':
            case 'B':
                if (!inclass) {
                    p++;
                    int n = NewNode(OP_WB);
                    nodes[(size_t)n].left = c;
                    return n;
                }
                break;
            default: break;
            }
            // any other escaped character stands for itself; a trailing '\' is a zero byte, which
            // never matches
            if (c)
                p++;
            return NewNode(c);
        }
        if (!Printable(*p))
            Error("letter expected");
        return NewNode(*p++);
    }

    int Class()
    {
        int ret = NewNode(*p == '^' ? OP_NCLASS : OP_CLASS);
        if (*p == '^')
            p++;
        if (*p == ']')
            Error("empty class");
        int chain = ret, first = -1;
        while (*p != ']') {
            if (*p == '-' && first != -1) {
                p++;
                int r = NewNode(OP_RANGE);
                if (nodes[(size_t)first].type > *p)
                    Error("invalid range");
                if (nodes[(size_t)first].type == OP_CCLASS)
                    Error("cannot use character classes in ranges");
                nodes[(size_t)r].left = nodes[(size_t)first].type;
                nodes[(size_t)r].right = EscapeChar();
                nodes[(size_t)chain].next = r;
                chain = r;
                first = -1;
            } else {
                if (first != -1) {
                    nodes[(size_t)chain].next = first;
                    chain = first;
                }
                first = CharNode(true);
            }
        }
        if (first != -1)
            nodes[(size_t)chain].next = first;
        nodes[(size_t)ret].left = nodes[(size_t)ret].next;
        nodes[(size_t)ret].next = -1;
        return ret;
    }

    int Number()
    {
        int r = *p++ - '0';
        for (int digits = 1; isdigit((unsigned char)*p); digits++) {
            if (digits == 9)
                Error("overflow in numeric constant");
            r = r * 10 + (*p++ - '0');
        }
        return r;
    }

    // One atom with its repetition.
    int Piece()
    {
        int ret;
        switch (*p) {
        case '(': {
            p++;
            int expr;
            if (*p == '?') {
                p++;
                Expect(':');
                expr = NewNode(OP_NOCAPEXPR);
            } else {
                expr = NewNode(OP_EXPR);
            }
            int inner = NestedList();
            nodes[(size_t)expr].left = inner;
            ret = expr;
            Expect(')');
            break;
        }
        case '[':
            p++;
            ret = Class();
            Expect(']');
            break;
        case '$': p++; ret = NewNode(OP_EOL); break;
        case '.': p++; ret = NewNode(OP_DOT); break;
        default: ret = CharNode(false); break;
        }
        int p0 = 0, p1 = 0;
        bool greedy = true;
        switch (*p) {
        case '*': p0 = 0; p1 = kUnbounded; p++; break;
        case '+': p0 = 1; p1 = kUnbounded; p++; break;
        case '?': p0 = 0; p1 = 1; p++; break;
        case '{':
            p++;
            if (!isdigit((unsigned char)*p))
                Error("number expected");
            p0 = Number() & 0xFFFF;
            if (*p == '}') {
                p1 = p0;
                p++;
            } else if (*p == ',') {
                p++;
                p1 = kUnbounded;
                if (isdigit((unsigned char)*p))
                    p1 = Number() & 0xFFFF;
                Expect('}');
            } else {
                Error(", or } expected");
            }
            break;
        default: greedy = false; break;
        }
        if (greedy) {
            int g = NewNode(OP_GREEDY);
            nodes[(size_t)g].left = ret;
            nodes[(size_t)g].right = p0 << 16 | p1;
            ret = g;
        }
        return ret;
    }

    // A sequence of pieces up to '|', ')', the end, or a repetition sign that has nothing to repeat
    // (which the caller then reports); chained through `next`.
    int Sequence()
    {
        int first = Piece(), last = first;
        while (*p != '|' && *p != ')' && *p != '*' && *p != '+' && *p != '\0') {
            int n = Piece();
            nodes[(size_t)last].next = n;
            last = n;
        }
        return first;
    }

    // A list one level deeper (a group or the right of '|'), refused past kMaxNesting.
    int NestedList()
    {
        if (++nesting > kMaxNesting)
            Error("expression too complex");
        int inner = List();
        nesting--;
        return inner;
    }

    int List()
    {
        int ret = -1;
        if (*p == '^') {
            p++;
            ret = NewNode(OP_BOL);
        }
        int e = Sequence();
        if (ret != -1)
            nodes[(size_t)ret].next = e;
        else
            ret = e;
        if (*p == '|') {
            p++;
            int alt = NewNode(OP_OR);
            nodes[(size_t)alt].left = ret;
            int right = NestedList();
            nodes[(size_t)alt].right = right;
            ret = alt;
        }
        return ret;
    }

    void Compile(const char *pattern)
    {
        p = pattern;
        int first = NewNode(OP_EXPR);
        int body = List();
        nodes[(size_t)first].left = body;
        if (*p != '\0')
            Error("unexpected character");
        matches.assign((size_t)nsubexpr, SQRexMatch{nullptr, 0});
    }

    // ---------------------------------------------------------------- matcher

    // The byte at q; past the end of the text it reads as zero.
    char At(const char *q) const { return q <= eol ? *q : '\0'; }

    bool InClass(const Node *n, char c) const
    {
        for (;;) {
            switch (n->type) {
            case OP_RANGE:
                if (c >= n->left && c <= n->right)
                    return true;
                break;
            case OP_CCLASS:
                if (byte_class(n->left, c))
                    return true;
                break;
            default:
                if (c == n->type)
                    return true;
            }
            if (n->next == -1)
                return false;
            n = &nodes[(size_t)n->next];
        }
    }

    // Is a repetition of node satisfied after `count` items?
    static bool Enough(int p0, int p1, int count)
    {
        return (p0 == p1 && p0 == count) || (count >= p0 && p1 == kUnbounded) || (count >= p0 && count <= p1);
    }

    const char *Greedy(const Node *node, const char *str, const Node *next)
    {
        const Node *stop = node->next != -1 ? &nodes[(size_t)node->next] : next;
        int p0 = (node->right >> 16) & 0xFFFF, p1 = node->right & 0xFFFF, count = 0;
        const char *s = str, *good = str;
        while (count == kUnbounded || count < p1) {
            s = Match(&nodes[(size_t)node->left], s, stop);
            if (!s)
                break;
            count++;
            good = s;
            // Stop as soon as what follows matches here (a following repetition that may take
            // nothing would always match, so it does not count).
            if (stop && (stop->type != OP_GREEDY || ((stop->right >> 16) & 0xFFFF) != 0)) {
                const Node *after = nullptr;
                if (stop->next != -1)
                    after = &nodes[(size_t)stop->next];
                else if (next && next->next != -1)
                    after = &nodes[(size_t)next->next];
                if (Match(stop, s, after) && Enough(p0, p1, count))
                    break;
            }
            if (s >= eol)
                break;
        }
        return Enough(p0, p1, count) ? good : nullptr;
    }

    // Each alternative runs its chain from the start; the first that gets through wins.
    const char *Or(const Node *node, const char *str)
    {
        for (int side : {node->left, node->right}) {
            const Node *n = &nodes[(size_t)side];
            const char *s = str;
            while ((s = Match(n, s, nullptr))) {
                if (n->next == -1)
                    return s;
                n = &nodes[(size_t)n->next];
            }
        }
        return nullptr;
    }

    const char *Group(const Node *node, const char *str, const Node *next)
    {
        const Node *n = &nodes[(size_t)node->left];
        const char *cur = str;
        int capture = -1;
        if (node->type == OP_EXPR && node->right == currsubexp) {
            capture = currsubexp;
            matches[(size_t)capture].begin = cur;
            currsubexp++;
        }
        int saved = currsubexp;
        for (;;) {
            const Node *subnext = n->next != -1 ? &nodes[(size_t)n->next] : next;
            cur = Match(n, cur, subnext);
            if (!cur) {
                if (capture != -1)
                    matches[(size_t)capture] = SQRexMatch{nullptr, 0};
                return nullptr;
            }
            if (n->next == -1)
                break;
            n = &nodes[(size_t)n->next];
        }
        currsubexp = saved;
        if (capture != -1)
            matches[(size_t)capture].len = cur - matches[(size_t)capture].begin;
        return cur;
    }

    // A word boundary here means: a non-space at the start, a non-space before the end, or a change
    // between space and non-space right after this byte.
    bool Boundary(const char *str) const
    {
        return (str == bol && !is_space(At(str))) || (str == eol && str > bol && !is_space(str[-1])) ||
               (!is_space(At(str)) && is_space(At(str + 1))) || (is_space(At(str)) && !is_space(At(str + 1)));
    }

    // From an opening character at str to the closing one that balances it; null when the text ends first.
    const char *Balanced(const Node *node, const char *str) const
    {
        if (str == eol || *str != node->left)
            return nullptr;
        for (int depth = 1; ++str < eol;) {
            if (*str == node->right) {
                if (--depth == 0)
                    return str + 1;
            } else if (*str == node->left) {
                depth++;
            }
        }
        return nullptr;
    }

    const char *Match(const Node *node, const char *str, const Node *next)
    {
        if (++steps > kMaxSteps)
            return nullptr;
        switch (node->type) {
        case OP_GREEDY: return Greedy(node, str, next);
        case OP_OR: return Or(node, str);
        case OP_EXPR:
        case OP_NOCAPEXPR: return Group(node, str, next);
        case OP_WB: return Boundary(str) == (node->left == 'b') ? str : nullptr;
        case OP_MB: return Balanced(node, str);
        case OP_BOL: return str == bol ? str : nullptr;
        case OP_EOL: return str == eol ? str : nullptr;
        case OP_DOT: return str == eol ? nullptr : str + 1;
        case OP_CLASS:
        case OP_NCLASS:
            if (str == eol || InClass(&nodes[(size_t)node->left], *str) != (node->type == OP_CLASS))
                return nullptr;
            return str + 1;
        case OP_CCLASS: return str != eol && byte_class(node->left, *str) ? str + 1 : nullptr;
        default: return str != eol && *str == node->type ? str + 1 : nullptr;
        }
    }
};

SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error)
{
    SQRex *exp = new SQRex;
    try {
        exp->Compile(pattern ? pattern : "");
    } catch (const CompileError &e) {
        if (error)
            *error = e.msg;
        delete exp;
        return nullptr;
    }
    return exp;
}

void sqstd_rex_free(SQRex *exp)
{
    delete exp;
}

SQBool sqstd_rex_match(SQRex *exp, const SQChar *text)
{
    exp->bol = text;
    exp->eol = text + strlen(text);
    exp->currsubexp = 0;
    exp->steps = 0;
    const char *end = exp->Match(&exp->nodes[0], text, nullptr);
    return end && end == exp->eol && exp->steps <= kMaxSteps ? SQTrue : SQFalse;
}

// Tries the pattern at each start before text_end in turn; an empty text never matches.
SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end, const SQChar **out_begin,
                             const SQChar **out_end)
{
    if (text_begin >= text_end)
        return SQFalse;
    exp->bol = text_begin;
    exp->eol = text_end;
    exp->steps = 0;
    for (const char *start = text_begin; start != text_end && exp->steps <= kMaxSteps; start++) {
        exp->currsubexp = 0;
        const char *end = exp->Match(&exp->nodes[0], start, nullptr);
        if (end && exp->steps <= kMaxSteps) {
            if (out_begin)
                *out_begin = start;
            if (out_end)
                *out_end = end;
            return SQTrue;
        }
    }
    return SQFalse;
}

SQInteger sqstd_rex_steps(SQRex *exp)
{
    return exp->steps;
}

SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin, const SQChar **out_end)
{
    return sqstd_rex_searchrange(exp, text, text + strlen(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex *exp)
{
    return exp->nsubexpr;
}

SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp)
{
    if (n < 0 || n >= exp->nsubexpr)
        return SQFalse;
    *subexp = exp->matches[(size_t)n];
    return SQTrue;
}
