// Compiler: parses script text and emits stack-machine bytecode in one pass.
#include <algorithm>
#include <map>
#include <memory>

#include "sqlexer.h"
#include "sqopcodes.h"
#include "sqvm.h"

namespace {

const int kStackEffect[] = {
#define SQ_OPEFFECT(name, effect) effect,
    SQ_OPCODES(SQ_OPEFFECT)
#undef SQ_OPEFFECT
};

enum ExpKind {
    EK_VALUE, // on the stack
    EK_LOCAL, // slot idx
    EK_OUTER, // outer idx
    EK_FIELD, // object and key on the stack
    EK_FIELDK, // object on the stack, key literal idx
    EK_VAR,   // unqualified name, literal idx: looked up in this, then the root table
};

enum { BT_NONE, BT_LOCAL, BT_SLOT };

struct Exp {
    ExpKind kind = EK_VALUE;
    SQInteger idx = 0;
    bool base = false; // 'base' or a member of it: calls keep the current 'this'
    // A binary expression as the target of an assignment (see assignexpr()): by its leftmost operand,
    // BT_NONE (no binary, or a value), BT_LOCAL (a local, then only plain operands) or BT_SLOT (any other
    // variable or member).
    int bintarget = 0;
    bool basemember = false; // base.x or base[k]: readable and callable, never assigned
    bool self = false;       // 'this' or this[k]: what this lacks comes from the root table, as for a bare name
};

struct Local {
    std::string name;
    SQInteger slot;
    SQInteger startpc;
};

struct Loop {
    std::vector<SQInteger> breaks, continues;
    SQInteger depth;  // stack height to restore on break
    SQInteger ntraps; // try blocks open at loop entry
    bool isswitch;
};

struct FuncState {
    FuncState *parent;
    SQObjectPtr protoobj;
    SQFunctionProto *proto;
    std::vector<Local> locals;
    std::vector<Loop> loops;
    std::map<std::pair<int, uint64_t>, SQInteger> litindex;
    SQInteger depth = 0;
    SQInteger ntraps = 0;
    SQInteger lastline = -1;
    SQInteger jumptarget = -1; // last code position a forward jump lands on
    FuncState(FuncState *p, SQFunctionProto *fp) : parent(p), protoobj(fp), proto(fp) {}
};

class Compiler {
  public:
    Compiler(SQVM *v, const char *src, SQInteger len, const char *source)
        : ss(v->ss), lex(src, len), sourcename(ss->strobj(source)) {}

    SQObjectPtr compile() {
        SQFunctionProto *p = new SQFunctionProto();
        p->lineevents = ss->debuginfo;
        FuncState root(nullptr, p);
        fs = &root;
        p->source = sourcename;
        p->name = ss->strobj("main");
        p->varargs = true;
        addlocal("this");
        addlocal("vargv");
        p->nparams = 1;
        lex.next();
        while (lex.tok != TK_EOF) statement();
        finishfunction();
        return root.protoobj;
    }

  private:
    SQSharedState *ss;
    SQLexer lex;
    SQObjectPtr sourcename;
    FuncState *fs = nullptr;
    // The operand being parsed, outside any nested expression: a class statement's name or what 'delete'
    // deletes. A postfix '++' or '--' there is refused.
    enum Operand { OPERAND_NONE, OPERAND_CLASSNAME, OPERAND_DELETE } operand = OPERAND_NONE;
    const char *refused = nullptr; // an error raised when the current statement ends, at this place:
    SQInteger refusedline = 0, refusedcol = 0;
    // Nested expressions and statements recurse through expression(), unary() and onestatement(); past
    // kMaxNesting levels of them a script is refused instead of overflowing the C stack (a few thousand
    // parentheses did under ASan).
    static constexpr int kMaxNesting = 2000;
    int nesting = 0;
    struct Nested {
        Compiler &c;
        explicit Nested(Compiler &compiler) : c(compiler) {
            if (++c.nesting > kMaxNesting) c.error("expression or block nested too deeply");
        }
        ~Nested() { c.nesting--; }
        Nested(const Nested &) = delete;
        Nested &operator=(const Nested &) = delete;
    };

    // ------------------------------------------------------------ token helpers

    [[noreturn]] void error(const std::string &msg) { lex.error(msg); }

    void expect(int tok) {
        if (lex.tok != tok) {
            if (tok == TK_IDENTIFIER) error("expected 'IDENTIFIER'");
            error("expected '" + SQLexer::tokname(tok) + "'");
        }
        lex.next();
    }

    bool accept(int tok) {
        if (lex.tok != tok) return false;
        lex.next();
        return true;
    }

    // A member name after '.' or a table or class key: an identifier, or 'constructor'.
    std::string membername() {
        if (lex.tok == TK_CONSTRUCTOR) {
            lex.next();
            return "constructor";
        }
        return identifier();
    }

    // A name; the keyword 'constructor' is one wherever a name is expected.
    std::string identifier() {
        if (lex.tok == TK_CONSTRUCTOR) {
            lex.next();
            return "constructor";
        }
        if (lex.tok != TK_IDENTIFIER) error("expected 'IDENTIFIER'");
        std::string s = lex.sval;
        lex.next();
        return s;
    }

    // A statement ends at ';', a newline, '}' or the end of the file, or after its own closing '}' or ';'.
    void endofstatement() {
        if (accept(';')) return;
        if (lex.tok == '}' || lex.tok == TK_EOF || lex.prevnewline || lex.prevtok == '}' || lex.prevtok == ';') return;
        error("end of statement expected (; or lf)");
    }

    // ------------------------------------------------------------ emission

    SQInteger pc() const { return (SQInteger)fs->proto->code.size(); }

    void adjust(SQInteger effect) {
        fs->depth += effect;
        if (fs->depth > fs->proto->stacksize) fs->proto->stacksize = fs->depth;
    }

    // Code belongs to the line its statement starts on (as Squirrel 3.1 counts it: where the lexer
    // stands after the statement's first token), whatever lines the statement spans.
    void markline(SQInteger line) {
        if (line == fs->lastline) return;
        fs->proto->lines.push_back(SQLineInfo{pc(), line}); // a later entry for the same pc wins
        fs->lastline = line;
    }

    SQInteger emit(SQOpcode op, SQInteger arg = 0, int a = 0, int b = 0) {
        if (arg > INT32_MAX || arg < INT32_MIN) error("too many literals or jump too far");
        fs->proto->code.push_back(SQInstruction{(uint8_t)op, (uint8_t)a, (uint16_t)b, (int32_t)arg});
        adjust(kStackEffect[op]);
        return pc() - 1;
    }

    void patch(SQInteger at) {
        fs->proto->code[(size_t)at].arg = (int32_t)(pc() - at - 1);
        fs->jumptarget = pc();
    }

    // Removes the last instruction, which no jump may land on, with its stack effect (a line entry at
    // its position stays: it marks the start of a statement).
    void droplast() {
        std::vector<SQInstruction> &code = fs->proto->code;
        adjust(-kStackEffect[code.back().op]);
        code.pop_back();
    }

    // A stretch of compiled code cut out to be placed later (for-loop condition and increment).
    struct CodeBlock {
        std::vector<SQInstruction> code;
        std::vector<SQLineInfo> lines; // pc relative to the block
    };
    CodeBlock cut(SQInteger from, size_t firstline) {
        SQFunctionProto *p = fs->proto;
        CodeBlock b;
        b.code.assign(p->code.begin() + from, p->code.end());
        for (size_t i = firstline; i < p->lines.size(); i++)
            b.lines.push_back(SQLineInfo{std::max<SQInteger>(p->lines[i].pc - from, 0), p->lines[i].line});
        p->code.resize((size_t)from);
        p->lines.resize(firstline);
        fs->lastline = -1;
        return b;
    }
    // Jumps inside a block are relative and stay within it, so it can move as a whole.
    void paste(const CodeBlock &b) {
        SQFunctionProto *p = fs->proto;
        SQInteger at = pc();
        for (const SQLineInfo &l : b.lines) p->lines.push_back(SQLineInfo{at + l.pc, l.line});
        p->code.insert(p->code.end(), b.code.begin(), b.code.end());
        fs->lastline = -1;
        fs->jumptarget = pc(); // no fusing across the seam
    }

    // Drops the value of an expression statement; a trailing local store absorbs the pop.
    void popstatement() {
        std::vector<SQInstruction> &code = fs->proto->code;
        if (code.size() >= 2 && code.back().op == OP_SETLOCAL && fs->jumptarget < pc() - 1 &&
            code.back().arg < UINT16_MAX && sq_storesinlocal(code[code.size() - 2])) {
            // 'local = a op b' as a statement: the operator stores its result itself
            int slot = code.back().arg;
            droplast();
            code.back().b = (uint16_t)(slot + 1);
            adjust(-1);
            return;
        }
        if (!code.empty() && fs->jumptarget != pc() && (code.back().op == OP_SETLOCAL || code.back().op == OP_INCLOCAL)) {
            code.back().op = code.back().op == OP_SETLOCAL ? OP_STORELOCAL : OP_STEPLOCAL;
            adjust(-1);
            return;
        }
        if (code.size() >= 4 && fs->jumptarget < pc() - 3 && fusefieldstore()) return;
        if (!code.empty() && fs->jumptarget != pc() && sq_assigns((SQOpcode)code.back().op) && code.back().b == 0) {
            code.back().b = 1; // the assignment drops its value itself
            adjust(-1);
            return;
        }
        emit(OP_POP);
    }
    // Whether a line entry starts after pc: code from there on may not fuse into the instruction at pc.
    bool linestartsafter(SQInteger at) const {
        return !fs->proto->lines.empty() && fs->proto->lines.back().pc > at;
    }
    // 'local.name <- local' or 'local.name = local' as a statement, all on one line, is one instruction
    // (its operands read in place: neither read can run code, so the order of the reads does not matter).
    bool fusefieldstore() {
        std::vector<SQInstruction> &code = fs->proto->code;
        size_t n = code.size();
        const SQInstruction &obj = code[n - 4], &key = code[n - 3], &val = code[n - 2], &st = code[n - 1];
        SQOpcode fused = st.op == OP_NEWSLOT ? OP_NEWSLOTL : st.op == OP_SET ? OP_SETL : OP_COUNT;
        if (fused == OP_COUNT || st.a != 0 || st.b != 0 || obj.op != OP_GETLOCAL || obj.arg > UINT8_MAX ||
            key.op != OP_LOADK || val.op != OP_GETLOCAL || val.arg > UINT16_MAX)
            return false;
        if (linestartsafter((SQInteger)n - 4)) return false;
        SQInstruction in{(uint8_t)fused, (uint8_t)obj.arg, (uint16_t)val.arg, key.arg};
        for (int i = 0; i < 4; i++) droplast();
        code.push_back(in);
        return true;
    }
    void jumpback(SQOpcode op, SQInteger target) { emit(op, target - pc() - 1); }

    SQInteger literal(const SQObjectPtr &o) {
        auto key = std::make_pair((int)o._type, o._unVal.raw);
        auto it = fs->litindex.find(key);
        if (it != fs->litindex.end()) return it->second;
        SQInteger n = (SQInteger)fs->proto->literals.size();
        fs->proto->literals.push_back(o);
        fs->litindex[key] = n;
        return n;
    }
    SQInteger strliteral(const std::string &s) { return literal(ss->strobj(s.data(), (SQInteger)s.size())); }

    void loadint(SQInteger v) {
        if (v >= INT32_MIN && v <= INT32_MAX)
            emit(OP_LOADINT, v);
        else
            emit(OP_LOADK, literal(SQObjectPtr(v)));
    }

    void loadconst(const SQObjectPtr &o) {
        switch (o._type) {
        case OT_INTEGER: loadint(o._unVal.nInteger); break;
        case OT_NULL: emit(OP_LOADNULL); break;
        case OT_BOOL: emit(o._unVal.nInteger ? OP_LOADTRUE : OP_LOADFALSE); break;
        default: emit(OP_LOADK, literal(o));
        }
    }

    // ------------------------------------------------------------ scopes and names

    SQInteger addlocal(const std::string &name) {
        SQInteger slot = (SQInteger)fs->locals.size();
        fs->locals.push_back(Local{name, slot, pc()});
        if (fs->depth < slot + 1) adjust(slot + 1 - fs->depth);
        return slot;
    }

    SQInteger nlocals() const { return (SQInteger)fs->locals.size(); }

    // Ends the scope of locals above n, recording their live range for the debugger.
    void poplocals(SQInteger n, bool emitcode = true) {
        if (nlocals() == n) return;
        if (emitcode) {
            emit(OP_SETTOP, n);
        }
        while (nlocals() > n) {
            Local &l = fs->locals.back();
            // the scope's last instruction: code after it no longer sees the local
            fs->proto->locals.push_back(SQLocalVarInfo{ss->strobj(l.name.c_str()), l.slot, l.startpc, pc() - 1});
            fs->locals.pop_back();
        }
        fs->depth = n;
    }

    static SQInteger findlocal(FuncState *f, const std::string &name) {
        for (SQInteger i = (SQInteger)f->locals.size() - 1; i >= 0; i--)
            if (f->locals[(size_t)i].name == name) return f->locals[(size_t)i].slot;
        return -1;
    }

    SQInteger findouter(FuncState *f, const std::string &name) {
        std::vector<SQOuterVarInfo> &outers = f->proto->outers;
        for (size_t i = 0; i < outers.size(); i++)
            if (std::string(outers[i].name._unVal.pString->val) == name) return (SQInteger)i;
        if (!f->parent) return -1;
        SQInteger slot = findlocal(f->parent, name);
        bool fromlocal = slot >= 0;
        if (!fromlocal) {
            slot = findouter(f->parent, name);
            if (slot < 0) return -1;
        }
        outers.push_back(SQOuterVarInfo{fromlocal, slot, ss->strobj(name.c_str())});
        return (SQInteger)outers.size() - 1;
    }

    bool findconst(const std::string &name, SQObjectPtr &out) {
        return ss->consttable._type == OT_TABLE && ss->consttable._unVal.pTable->get(ss->strobj(name.c_str()), out);
    }

    // ------------------------------------------------------------ expressions

    void discharge(Exp &e) {
        switch (e.kind) {
        case EK_VALUE: break;
        case EK_LOCAL: emit(OP_GETLOCAL, e.idx); break;
        case EK_OUTER: emit(OP_GETOUTER, e.idx); break;
        case EK_FIELD: emit(OP_GET, 0, e.self); break;
        case EK_FIELDK: emit(OP_GETK, e.idx); break;
        case EK_VAR: emit(OP_GETVAR, e.idx); break;
        }
        e.kind = EK_VALUE;
    }

    // exp -> assignexp {',' assignexp}
    void commaexpr() {
        expression();
        while (accept(',')) {
            emit(OP_POP);
            expression();
        }
    }

    void expression() {
        Nested nested(*this);
        Operand outer = operand;
        operand = OPERAND_NONE;
        Exp e = assignexpr();
        discharge(e);
        operand = outer;
    }

    static SQOpcode compoundop(int tok) {
        switch (tok) {
        case TK_PLUSEQ: return OP_ADD;
        case TK_MINUSEQ: return OP_SUB;
        case TK_MULEQ: return OP_MUL;
        case TK_DIVEQ: return OP_DIV;
        default: return OP_MOD;
        }
    }

    // assignexp -> ternary [('=' | '<-' | '+=' | '-=' | '*=' | '/=' | '%=') assignexp]
    Exp assignexpr() {
        Exp e = ternary();
        int op = lex.tok;
        if (op != '=' && op != TK_NEWSLOT && op != TK_PLUSEQ && op != TK_MINUSEQ && op != TK_MULEQ &&
            op != TK_DIVEQ && op != TK_MODEQ)
            return e;
        if (e.kind == EK_VALUE && e.bintarget != BT_NONE) {
            // 'a + b = c' with a local leftmost: the binary's value is replaced by c and nothing is stored;
            // with any other variable leftmost (or another operator) it is refused once c is read
            lex.next();
            emit(OP_POP);
            expression();
            if (e.bintarget == BT_LOCAL && op == TK_NEWSLOT) error("can't 'create' a local slot");
            // refused when the statement ends: an error in the rest of it is found first
            if ((e.bintarget != BT_LOCAL || op != '=') && !refused) {
                refused = "can't assign expression";
                refusedline = lex.line;
                refusedcol = lex.errcol;
            }
            return Exp{};
        }
        if (e.kind == EK_VALUE) error(e.base ? "'base' cannot be modified" : "can't assign expression");
        if (e.basemember) error("can't assign expression");
        lex.next();
        if (e.kind == EK_FIELDK) {
            emit(OP_LOADK, e.idx);
            e.kind = EK_FIELD;
        }
        switch (e.kind) {
        case EK_VALUE: error("can't assign expression");
        case EK_LOCAL:
        case EK_OUTER: {
            bool local = e.kind == EK_LOCAL;
            if (op != '=') emit(local ? OP_GETLOCAL : OP_GETOUTER, e.idx);
            expression();
            if (op == TK_NEWSLOT) error("can't 'create' a local slot");
            if (op != '=') emitbinary(compoundop(op));
            emit(local ? OP_SETLOCAL : OP_SETOUTER, e.idx);
            break;
        }
        case EK_FIELD: // a compound assignment reads its target once its value is known
            expression();
            if (op != '=' && op != TK_NEWSLOT) {
                emit(OP_GETBELOW, 0, e.self);
                emit(OP_SWAPARITH, 0, compoundop(op));
            }
            if (op == TK_NEWSLOT) emit(OP_NEWSLOT);
            else emit(OP_SET, 0, e.self);
            break;
        case EK_VAR:
            expression();
            if (op != '=' && op != TK_NEWSLOT) {
                emit(OP_GETVAR, e.idx);
                emit(OP_SWAPARITH, 0, compoundop(op));
            }
            emit(op == TK_NEWSLOT ? OP_NEWSLOTVAR : OP_SETVAR, e.idx);
            break;
        case EK_FIELDK: break;
        }
        e.kind = EK_VALUE;
        return e;
    }

    // ternary -> binexp ['?' assignexp ':' assignexp]
    Exp ternary() {
        Exp e = binexpr(0);
        if (lex.tok != '?') return e;
        lex.next();
        discharge(e);
        SQInteger jfalse = emit(OP_JZ);
        expression();
        SQInteger jend = emit(OP_JMP);
        adjust(-1);
        patch(jfalse);
        expect(':');
        expression();
        patch(jend);
        return Exp{};
    }

    struct BinOp {
        int tok;
        int level;
        SQOpcode op;
    };

    static const BinOp *findbinop(int tok, int level) {
        static const BinOp ops[] = {
            {TK_OR, 0, OP_OR},        {TK_AND, 1, OP_AND},     {TK_IN, 6, OP_IN},
            {'|', 2, OP_BOR},         {'^', 3, OP_BXOR},       {'&', 4, OP_BAND},
            {TK_EQ, 5, OP_EQ},        {TK_NE, 5, OP_NE},       {TK_CMP3, 5, OP_CMP3},
            {'<', 6, OP_LT},          {TK_LE, 6, OP_LE},       {'>', 6, OP_GT},
            {TK_GE, 6, OP_GE},        {TK_INSTANCEOF, 6, OP_INSTANCEOF},
            {TK_SHL, 7, OP_SHL},      {TK_SHR, 7, OP_SHR},     {TK_USHR, 7, OP_USHR},
            {'+', 8, OP_ADD},         {'-', 8, OP_SUB},        {'*', 9, OP_MUL},
            {'/', 9, OP_DIV},         {'%', 9, OP_MOD},
        };
        for (const BinOp &b : ops)
            if (b.tok == tok && b.level == level) return &b;
        return nullptr;
    }

    // binexp(n) -> binexp(n+1) {op(n) binexp(n+1)}, levels from '||' (0) to '*' (9)
    Exp binexpr(int level) {
        if (level > 9) return unary();
        Exp e = binexpr(level + 1);
        int target = e.kind == EK_LOCAL ? BT_LOCAL
                     : e.kind != EK_VALUE && e.kind != EK_OUTER && !e.base && !e.basemember ? BT_SLOT
                                                                                          : e.bintarget;
        while (const BinOp *b = findbinop(lex.tok, level)) {
            discharge(e);
            e.base = e.basemember = false;
            lex.next();
            if (b->op == OP_OR || b->op == OP_AND) {
                SQInteger j = emit(b->op);
                adjust(-1); // the operator pops its value when it does not jump
                Exp r = binexpr(level + 1);
                if (target == BT_LOCAL && !plainoperand(r)) target = BT_SLOT;
                e.bintarget = target;
                discharge(r);
                patch(j);
                continue;
            }
            Exp r = binexpr(level + 1);
            if (target == BT_LOCAL && !plainoperand(r)) target = BT_SLOT;
            e.bintarget = target;
            discharge(r);
            emitbinary(b->op);
        }
        return e;
    }

    // A right operand after which an assignment to the binary expression has a defined outcome (see
    // assignexpr()): a local, a literal or a call; not a member or global read, nor an operator on one.
    bool plainoperand(const Exp &r) {
        if (r.kind == EK_LOCAL) return true;
        if (r.kind != EK_VALUE || fs->proto->code.empty()) return false;
        switch (fs->proto->code.back().op) {
        case OP_LOADINT:
        case OP_LOADK:
        case OP_LOADNULL:
        case OP_LOADTRUE:
        case OP_LOADFALSE:
        case OP_INCLOCAL:
        case OP_CALL: return true;
        default: return false;
        }
    }

    // Emits a binary operator, fused with the load of its right operand (an integer, a literal or a
    // local) and then with a local left operand, when no jump lands between them.
    void emitbinary(SQOpcode op) {
        std::vector<SQInstruction> &code = fs->proto->code;
        if (op < OP_ADD || op > OP_CMP3 || code.empty() || fs->jumptarget >= pc()) {
            emit(op);
            return;
        }
        SQInstruction right = code.back();
        SQOpcode fused, withlocal;
        switch (right.op) {
        case OP_LOADINT: fused = OP_ARITHI, withlocal = OP_ARITHLI; break;
        case OP_LOADK: fused = OP_ARITHK, withlocal = OP_ARITHLK; break;
        case OP_GETLOCAL: fused = OP_ARITHL, withlocal = OP_ARITHLL; break;
        case OP_GETOUTER: fused = OP_ARITHO, withlocal = OP_COUNT; break;
        default: emit(op); return;
        }
        droplast();
        if (withlocal != OP_COUNT && !code.empty() && code.back().op == OP_GETLOCAL && code.back().arg <= UINT16_MAX && fs->jumptarget < pc()) {
            int left = code.back().arg;
            droplast();
            emit(withlocal, right.arg, op, left);
        } else {
            emit(fused, right.arg, op);
        }
    }

    void emitinc(Exp &e, int delta, bool postfix) {
        if (postfix && operand == OPERAND_DELETE && (e.kind == EK_LOCAL || e.kind == EK_OUTER))
            error("cannot delete an (outer) local");
        if (e.basemember || (postfix && operand != OPERAND_NONE)) error("can't '++' or '--' an expression");
        int b = delta + 1;
        int a = postfix ? 1 : 0;
        switch (e.kind) {
        case EK_LOCAL: emit(OP_INCLOCAL, e.idx, a, b); break;
        case EK_OUTER: emit(OP_INCOUTER, e.idx, a, b); break;
        case EK_FIELDK:
            emit(OP_LOADK, e.idx);
            emit(OP_INCFIELD, 0, a, b);
            break;
        case EK_FIELD: emit(OP_INCFIELD, e.self, a, b); break;
        case EK_VAR: emit(OP_INCVAR, e.idx, a, b); break;
        case EK_VALUE: error("can't '++' or '--' an expression");
        }
        // 'x++ = c' is taken as 'a + b = c' is (see assignexpr()); an outer's is refused at once
        if (postfix && e.kind != EK_OUTER) e.bintarget = e.kind == EK_LOCAL ? BT_LOCAL : BT_SLOT;
        e.kind = EK_VALUE;
    }

    // unary -> ('-' | '!' | '~' | 'typeof' | 'clone' | 'resume' | '++' | '--' | 'delete') unary | postfix
    Exp unary() {
        Nested nested(*this);
        int tok = lex.tok;
        SQOpcode op;
        switch (tok) {
        case '-': op = OP_UNM; break;
        case '!': op = OP_NOT; break;
        case '~': op = OP_BNOT; break;
        case TK_TYPEOF: op = OP_TYPEOF; break;
        case TK_CLONE: op = OP_CLONE; break;
        case TK_RESUME: op = OP_RESUME; break;
        case TK_INC:
        case TK_DEC: {
            lex.next();
            Exp e = unary();
            emitinc(e, tok == TK_INC ? 1 : -1, false);
            return e;
        }
        case TK_DELETE: {
            lex.next();
            operand = OPERAND_DELETE;
            Exp e = unary();
            operand = OPERAND_NONE;
            if (e.basemember) error("can't delete an expression");
            if (e.kind == EK_LOCAL || e.kind == EK_OUTER) error("cannot delete an (outer) local");
            if (e.kind == EK_FIELDK) {
                emit(OP_LOADK, e.idx);
            } else if (e.kind == EK_VAR) {
                emit(OP_GETLOCAL, 0);
                emit(OP_LOADK, e.idx);
            } else if (e.kind != EK_FIELD) {
                error("can't delete an expression");
            }
            emit(OP_DELETE);
            return Exp{};
        }
        default: return postfix();
        }
        lex.next();
        if (op == OP_UNM && (lex.tok == TK_INTEGER || lex.tok == TK_FLOAT)) {
            // fold negative literals so the most negative integer can be written
            if (lex.tok == TK_INTEGER)
                loadint((SQInteger)(0ULL - (uint64_t)lex.ival));
            else
                emit(OP_LOADK, literal(SQObjectPtr(-lex.fval)));
            lex.next();
            Exp e{};
            return postfixsuffix(e);
        }
        Exp e = unary();
        discharge(e);
        emit(op);
        return Exp{};
    }

    // postfix -> primary {'.' name | '[' exp ']' | '(' args ')'} ['++' | '--']
    Exp postfix() {
        Exp e = primary();
        return postfixsuffix(e);
    }

    Exp postfixsuffix(Exp e) {
        for (;;) {
            if (lex.tok == '.') {
                lex.next();
                std::string name = membername();
                if (e.self && e.kind == EK_VALUE) { // '(this).name' is 'this.name'
                    droplast();
                    e = Exp{};
                    e.kind = EK_VAR;
                    e.idx = strliteral(name);
                    continue;
                }
                bool base = e.base;
                e.basemember = base && e.kind == EK_VALUE;
                discharge(e);
                e.kind = EK_FIELDK;
                e.idx = strliteral(name);
                e.base = base;
                e.self = false;
            } else if (lex.tok == '[') {
                if (lex.prevnewline) error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
                lex.next();
                e.basemember = e.base && e.kind == EK_VALUE;
                bool self = e.self && e.kind == EK_VALUE;
                discharge(e);
                expression();
                expect(']');
                e.kind = EK_FIELD;
                e.base = false;
                e.self = self;
            } else if (lex.tok == '(') {
                lex.next();
                call(e);
            } else if ((lex.tok == TK_INC || lex.tok == TK_DEC) && !lex.prevnewline) {
                int delta = lex.tok == TK_INC ? 1 : -1;
                lex.next();
                emitinc(e, delta, true);
                return e;
            } else {
                break;
            }
        }
        return e;
    }

    // args -> [assignexp {',' assignexp}] ')'
    void call(Exp &e) {
        if (e.base && e.kind == EK_FIELDK) {
            emit(OP_GETK, e.idx);
            emit(OP_GETLOCAL, 0);
        } else if (e.kind == EK_FIELDK) {
            emit(OP_PREPCALLK, e.idx);
        } else if (e.kind == EK_FIELD) {
            emit(OP_PREPCALL, 0, e.self);
        } else {
            discharge(e);
            emit(OP_GETLOCAL, 0);
        }
        SQInteger nargs = 1;
        while (lex.tok != ')') {
            expression();
            nargs++;
            if (lex.tok == ',') { // the commas between arguments may be left out
                lex.next();
                if (lex.tok == ')') error("expression expected, found ')'");
            }
        }
        lex.next();
        emit(OP_CALL, nargs);
        adjust(-nargs);
        e = Exp{};
    }

    Exp primary() {
        Exp e;
        switch (lex.tok) {
        case TK_INTEGER: loadint(lex.ival); lex.next(); return e;
        case TK_FLOAT: emit(OP_LOADK, literal(SQObjectPtr(lex.fval))); lex.next(); return e;
        case TK_STRING: emit(OP_LOADK, strliteral(lex.sval)); lex.next(); return e;
        case TK_NULL: emit(OP_LOADNULL); lex.next(); return e;
        case TK_TRUE: emit(OP_LOADTRUE); lex.next(); return e;
        case TK_FALSE: emit(OP_LOADFALSE); lex.next(); return e;
        case TK_LINE: loadint(lex.tokline); lex.next(); return e;
        case TK_FILE: emit(OP_LOADK, literal(sourcename)); lex.next(); return e;
        case TK_THIS:
            lex.next();
            // a member named on `this` is found like a bare name: in this, then in the root table
            if (accept('.')) {
                e.kind = EK_VAR;
                e.idx = strliteral(membername());
                return e;
            }
            emit(OP_GETLOCAL, 0);
            e.self = true;
            return e;
        case TK_BASE:
            lex.next();
            emit(OP_LOADBASE);
            e.base = true;
            return e;
        case TK_DOUBLECOLON:
            lex.next();
            emit(OP_LOADROOT);
            e.kind = EK_FIELDK;
            e.idx = strliteral(identifier());
            return e;
        case TK_IDENTIFIER: return name(identifier());
        case TK_CONSTRUCTOR: lex.next(); return name("constructor");
        case '(': {
            lex.next();
            SQInteger start = pc();
            commaexpr();
            expect(')');
            // '(this)' is still this
            const SQInstruction &last = fs->proto->code.back();
            e.self = pc() == start + 1 && last.op == OP_GETLOCAL && last.arg == 0;
            return e;
        }
        case '{': lex.next(); tablebody('}'); return e;
        case '[': arrayliteral(); return e;
        case TK_FUNCTION:
            lex.next();
            function("", false);
            return e;
        case '@':
            lex.next();
            function("", true);
            return e;
        case TK_CLASS:
            lex.next();
            classbody();
            return e;
        default: error("expression expected");
        }
    }

    Exp name(const std::string &id) {
        Exp e;
        SQInteger slot = findlocal(fs, id);
        if (slot >= 0) {
            e.kind = EK_LOCAL;
            e.idx = slot;
            return e;
        }
        SQInteger outer = findouter(fs, id);
        if (outer >= 0) {
            e.kind = EK_OUTER;
            e.idx = outer;
            return e;
        }
        SQObjectPtr c;
        if (findconst(id, c)) {
            if (c._type == OT_TABLE) { // an enum: only its members are values
                expect('.');
                std::string member = identifier();
                SQObjectPtr v;
                if (!c._unVal.pTable->get(ss->strobj(member.c_str()), v))
                    error("invalid constant [" + id + "." + member + "]");
                c = v;
            }
            loadconst(c);
            return e;
        }
        e.kind = EK_VAR;
        e.idx = strliteral(id);
        return e;
    }

    // array -> '[' [assignexp {[','] assignexp}] ']'
    void arrayliteral() {
        lex.next();
        SQInteger at = emit(OP_NEWARRAY, 0);
        SQInteger n = 0;
        while (lex.tok != ']') {
            expression();
            std::vector<SQInstruction> &code = fs->proto->code;
            if (code.back().op == OP_GETLOCAL && fs->jumptarget < pc() && !linestartsafter(pc() - 1)) {
                code.back().op = OP_APPENDL; // the local is appended where it stands
                adjust(-1);
            } else {
                emit(OP_APPEND);
            }
            n++;
            accept(',');
        }
        lex.next();
        fs->proto->code[(size_t)at].arg = (int32_t)n;
    }

    // tslots -> {(name '=' exp | '[' exp ']' '=' exp | string ':' exp | 'function' name funcbody) [',']}
    void tablebody(int close) {
        SQInteger at = pc();
        emit(OP_NEWTABLE);
        int nkeys = 0; // the table starts with room for its literal's keys
        while (lex.tok != close) {
            nkeys++;
            if (lex.tok == TK_FUNCTION || lex.tok == TK_CONSTRUCTOR) { // 'constructor' is a function here too
                accept(TK_FUNCTION);
                std::string fname = identifier();
                emit(OP_LOADK, strliteral(fname));
                function(fname, false);
            } else if (lex.tok == '[') { // a computed key may be a comma expression
                lex.next();
                commaexpr();
                expect(']');
                expect('=');
                expression();
            } else if (lex.tok == TK_STRING) {
                emit(OP_LOADK, strliteral(lex.sval));
                lex.next();
                expect(':'); // a string key takes ':', as in JSON
                expression();
            } else {
                std::string key = membername();
                emit(OP_LOADK, strliteral(key));
                expect('=');
                expression();
            }
            std::vector<SQInstruction> &code = fs->proto->code;
            size_t nc = code.size();
            if (code[nc - 2].op == OP_LOADK && code[nc - 1].op == OP_GETLOCAL && code[nc - 1].arg <= UINT16_MAX &&
                fs->jumptarget < pc() - 1 && !linestartsafter(pc() - 2)) {
                // 'name = local': one instruction reads the local where it stands
                SQInstruction in{(uint8_t)OP_TABLESLOTL, 0, (uint16_t)code[nc - 1].arg, code[nc - 2].arg};
                droplast();
                droplast();
                code.push_back(in);
            } else {
                emit(OP_TABLESLOT);
            }
            accept(',');
        }
        fs->proto->code[(size_t)at].arg = nkeys;
        lex.next();
    }

    // funcbody -> '(' params ')' (block | exp for lambdas); emits the closure
    void function(const std::string &fname, bool lambda) {
        expect('(');
        SQFunctionProto *p = new SQFunctionProto();
        p->lineevents = ss->debuginfo;
        FuncState child(fs, p);
        p->name = fname.empty() ? SQObjectPtr() : ss->strobj(fname.c_str());
        p->source = sourcename;
        p->firstline = lex.tokline;
        FuncState *parent = fs;
        fs = &child;
        addlocal("this");
        SQInteger ndefaults = 0;
        while (lex.tok != ')') {
            if (lex.tok == TK_VARPARAMS) {
                if (ndefaults > 0) error("function with default parameters cannot have variable number of parameters");
                lex.next();
                p->varargs = true;
                addlocal("vargv");
                if (lex.tok != ')') error("expected ')'");
                break;
            }
            std::string pname = identifier();
            addlocal(pname);
            p->paramnames.push_back(ss->strobj(pname.c_str()));
            p->nparams++;
            if (accept('=')) {
                fs = parent; // defaults are evaluated where the function is created
                expression();
                fs = &child;
                ndefaults++;
            } else if (ndefaults > 0) {
                error("expected '='");
            }
            if (lex.tok == ',') lex.next();
            else if (lex.tok != ')') error("expected ')' or ','");
        }
        lex.next();
        p->ndefaults = ndefaults;
        markline(lex.line); // the function's calls report the line its body starts on
        if (lambda) {
            expression();
            emit(OP_RETURN);
        } else {
            statement(false);
        }
        finishfunction();
        fs = parent;
        fs->proto->functions.push_back(child.protoobj);
        emit(OP_CLOSURE, (SQInteger)fs->proto->functions.size() - 1, 0, (int)ndefaults);
        adjust(-ndefaults);
    }

    void finishfunction() {
        poplocals(0, false);
        emit(OP_RETURNNULL);
    }

    // class -> ['extends' exp] ['</' attrs '/>'] '{' members '}'
    void classbody() {
        bool hasbase = false, hasattrs = false;
        if (accept(TK_EXTENDS)) {
            expression();
            hasbase = true;
        }
        if (accept(TK_ATTR_OPEN)) {
            tablebody(TK_ATTR_CLOSE);
            hasattrs = true;
        }
        expect('{');
        emit(OP_CLASS, 0, hasbase, hasattrs);
        adjust(-(hasbase ? 1 : 0) - (hasattrs ? 1 : 0));
        while (lex.tok != '}') {
            if (accept(TK_ATTR_OPEN))
                tablebody(TK_ATTR_CLOSE);
            else
                emit(OP_LOADNULL);
            bool isstatic = accept(TK_STATIC);
            if (lex.tok == TK_FUNCTION) {
                lex.next();
                std::string fname = identifier();
                emit(OP_LOADK, strliteral(fname));
                function(fname, false);
            } else if (lex.tok == TK_CONSTRUCTOR) {
                lex.next();
                emit(OP_LOADK, strliteral("constructor"));
                function("constructor", false);
            } else if (lex.tok == '[') { // a computed key may be a comma expression
                lex.next();
                commaexpr();
                expect(']');
                expect('=');
                expression();
            } else {
                std::string key = identifier();
                emit(OP_LOADK, strliteral(key));
                expect('=');
                expression();
            }
            emit(OP_NEWMEMBER, 0, isstatic ? 1 : 0);
            accept(';'); // class members are separated by ';' (tables by ',')
        }
        lex.next();
    }

    // ------------------------------------------------------------ statements

    // terminated: whether a ';' after the statement belongs to it ('do' bodies leave it to 'while')
    void statement(bool terminated = true) {
        onestatement(terminated);
        if (refused) throw SQCompileError{refused, refusedline, refusedcol};
    }

    void onestatement(bool terminated) {
        Nested nested(*this);
        markline(lex.line);
        switch (lex.tok) {
        case ';': lex.next(); return;
        case '{': {
            lex.next();
            SQInteger n = nlocals();
            while (lex.tok != '}' && lex.tok != TK_CASE && lex.tok != TK_DEFAULT) statement();
            expect('}');
            poplocals(n);
            return;
        }
        case TK_IF: ifstatement(); return;
        case TK_WHILE: whilestatement(terminated); return; // a loop's ';' is its body's
        case TK_DO: dowhilestatement(); break;
        case TK_FOR: forstatement(terminated); return;
        case TK_FOREACH: foreachstatement(terminated); return;
        case TK_SWITCH: switchstatement(); return;
        case TK_LOCAL: localstatement(); break;
        case TK_FUNCTION: functionstatement(); break; // a body that is no block needs its end
        case TK_CLASS: classstatement(); return;
        case TK_ENUM: enumstatement(); return;
        case TK_CONST: conststatement(); break;
        case TK_TRY: trystatement(terminated); return;
        case TK_BREAK:
        case TK_CONTINUE: jumpstatement(); break;
        case TK_RETURN:
        case TK_YIELD: {
            bool yield = lex.tok == TK_YIELD;
            if (yield) fs->proto->generator = true;
            lex.next();
            if (lex.tok == ';' || lex.tok == '}' || lex.tok == TK_EOF || lex.prevnewline) {
                emit(OP_LOADNULL);
            } else {
                commaexpr();
                // 'return f(x)' reuses the frame, so deep tail recursion runs in constant space; not in a
                // script's main chunk, whose frame stays in error reports, as in Squirrel 3.1
                std::vector<SQInstruction> &code = fs->proto->code;
                if (!yield && fs->parent && fs->ntraps == 0 && !code.empty() && code.back().op == OP_CALL)
                    code.back().op = OP_TAILCALL;
            }
            emit(yield ? OP_YIELD : OP_RETURN);
            break;
        }
        case TK_THROW:
            lex.next();
            commaexpr();
            emit(OP_THROW);
            break;
        default:
            commaexpr();
            popstatement();
            break;
        }
        if (terminated) endofstatement();
    }

    // A statement used as a loop or branch body gets its own scope.
    void body(bool terminated = true) {
        SQInteger n = nlocals();
        statement(terminated);
        poplocals(n);
    }

    void condition() {
        expect('(');
        commaexpr();
        expect(')');
    }

    // if -> 'if' '(' exp ')' stmt ['else' stmt]
    void ifstatement() {
        lex.next();
        condition();
        SQInteger jfalse = emit(OP_JZ);
        body();
        // 'else' may follow after a ';' that ended the body
        if (lex.tok == TK_ELSE) {
            lex.next();
            SQInteger jend = emit(OP_JMP);
            patch(jfalse);
            body();
            patch(jend);
        } else {
            patch(jfalse);
        }
    }

    void beginloop(bool isswitch = false) { fs->loops.push_back(Loop{{}, {}, nlocals(), fs->ntraps, isswitch}); }

    void endloop(SQInteger continuetarget, SQInteger breaktarget) {
        Loop &l = fs->loops.back();
        for (SQInteger j : l.continues) fs->proto->code[(size_t)j].arg = (int32_t)(continuetarget - j - 1);
        for (SQInteger j : l.breaks) fs->proto->code[(size_t)j].arg = (int32_t)(breaktarget - j - 1);
        fs->loops.pop_back();
    }

    // while -> 'while' '(' exp ')' stmt
    void whilestatement(bool terminated) {
        lex.next();
        SQInteger start = pc();
        condition();
        SQInteger jend = emit(OP_JZ);
        beginloop();
        body(terminated);
        jumpback(OP_JMP, start);
        patch(jend);
        endloop(start, pc());
    }

    // do -> 'do' stmt 'while' '(' exp ')'
    void dowhilestatement() {
        lex.next();
        SQInteger start = pc();
        beginloop();
        body(false);
        expect(TK_WHILE);
        SQInteger cont = pc();
        condition();
        jumpback(OP_JNZ, start);
        endloop(cont, pc());
    }

    // for -> 'for' '(' [local | exp] ';' [exp] ';' [exp] ')' stmt
    void forstatement(bool terminated) {
        lex.next();
        SQInteger forline = fs->lastline;
        expect('(');
        SQInteger n = nlocals();
        if (lex.tok == TK_LOCAL) {
            localstatement();
        } else if (lex.tok != ';') {
            commaexpr();
            emit(OP_POP);
        }
        expect(';');
        // condition and increment are compiled here but run after the body, so each pass ends in
        // one conditional jump back: move their code there
        SQInteger condstart = pc();
        fs->jumptarget = condstart; // nothing fuses with the code before the loop
        size_t condlines = fs->proto->lines.size();
        bool hascond = lex.tok != ';';
        if (hascond) commaexpr();
        expect(';');
        CodeBlock cond = cut(condstart, condlines);
        SQInteger depth = fs->depth;
        if (hascond) adjust(-1);
        SQInteger incstart = pc();
        size_t inclines = fs->proto->lines.size();
        if (lex.tok != ')') {
            commaexpr();
            popstatement();
        }
        expect(')');
        CodeBlock inc = cut(incstart, inclines);
        SQInteger jcond = emit(OP_JMP);
        SQInteger start = pc();
        fs->jumptarget = start;
        beginloop();
        body(terminated);
        SQInteger cont = pc();
        paste(inc); // on the body's last line, the condition on the loop's own
        patch(jcond);
        markline(forline);
        paste(cond);
        fs->depth = depth;
        jumpback(hascond ? OP_JNZ : OP_JMP, start);
        endloop(cont, pc());
        poplocals(n);
    }

    // foreach -> 'foreach' '(' [key ','] value 'in' exp ')' stmt
    void foreachstatement(bool terminated) {
        lex.next();
        expect('(');
        std::string k = identifier(), v;
        if (accept(',')) {
            v = identifier();
        } else {
            v = k;
            k = "@INDEX@";
        }
        expect(TK_IN);
        SQInteger n = nlocals();
        SQInteger exprstart = pc();
        expression(); // one expression: a ',' there ends nothing
        expect(')');
        // error reports list the iterator when the container is a local variable, as Squirrel 3.1's do
        bool fromlocal = pc() == exprstart + 1 && fs->proto->code.back().op == OP_GETLOCAL;
        SQInteger base = addlocal("#container"); // pushed value sits in this slot; "#" names are hidden
        emit(OP_LOADNULL);
        addlocal(fromlocal ? "@ITERATOR@" : "#iterator");
        emit(OP_LOADNULL);
        addlocal(k);
        emit(OP_LOADNULL);
        addlocal(v);
        SQInteger start = pc();
        SQInteger jend = emit(OP_FOREACH, 0, 0, (int)base);
        beginloop();
        body(terminated);
        emit(OP_SETTOP, base + 4); // close captures of k and v for each iteration
        jumpback(OP_JMP, start);
        patch(jend);
        endloop(start, pc());
        poplocals(n);
        // debug listings name the iterator before the value and the key, as Squirrel 3.1's do
        std::vector<SQLocalVarInfo> &infos = fs->proto->locals;
        std::rotate(infos.end() - 4, infos.end() - 2, infos.end() - 1);
    }

    // switch -> 'switch' '(' exp ')' '{' {'case' exp ':' stmts} ['default' ':' stmts] '}'
    void switchstatement() {
        lex.next();
        condition();
        SQInteger n = nlocals();
        SQInteger tmp = addlocal("#switch");
        expect('{');
        beginloop(true);
        SQInteger fallthrough = -1;
        while (accept(TK_CASE)) {
            emit(OP_GETLOCAL, tmp);
            expression();
            emit(OP_EQ);
            SQInteger next = emit(OP_JZ);
            expect(':');
            if (fallthrough >= 0) patch(fallthrough);
            casebody();
            fallthrough = emit(OP_JMP);
            patch(next);
        }
        if (fallthrough >= 0) patch(fallthrough);
        if (accept(TK_DEFAULT)) {
            expect(':');
            casebody();
        }
        expect('}');
        endloop(0, pc());
        poplocals(n);
    }

    void casebody() {
        SQInteger n = nlocals();
        while (lex.tok != TK_CASE && lex.tok != TK_DEFAULT && lex.tok != '}') statement();
        poplocals(n);
    }

    void jumpstatement() {
        bool isbreak = lex.tok == TK_BREAK;
        Loop *l = nullptr;
        for (SQInteger i = (SQInteger)fs->loops.size() - 1; i >= 0; i--)
            if (isbreak || !fs->loops[(size_t)i].isswitch) {
                l = &fs->loops[(size_t)i];
                break;
            }
        if (!l) error(isbreak ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
        lex.next();
        if (fs->ntraps > l->ntraps) emit(OP_POPTRAP, fs->ntraps - l->ntraps);
        SQInteger depth = fs->depth;
        if (nlocals() > l->depth) emit(OP_SETTOP, l->depth);
        SQInteger j = emit(OP_JMP);
        fs->depth = depth;
        (isbreak ? l->breaks : l->continues).push_back(j);
    }

    // local -> 'local' name ['=' exp] {',' name ['=' exp]} | 'local' 'function' name funcbody
    void localstatement() {
        lex.next();
        if (accept(TK_FUNCTION)) {
            std::string fname = identifier();
            // declared after its body, as in Squirrel 3.1: inside it the name is a global
            function(fname, false);
            adjust(-1);
            addlocal(fname);
            return;
        }
        do {
            std::string lname = identifier();
            if (accept('='))
                expression();
            else
                emit(OP_LOADNULL);
            adjust(-1);
            addlocal(lname);
        } while (accept(','));
    }

    // function -> 'function' name {'::' name} funcbody
    void functionstatement() {
        lex.next();
        std::string fname = identifier();
        // the first name is looked up in 'this' (then the root), never among locals, as in Squirrel 3.1
        Exp e;
        e.kind = EK_VAR;
        e.idx = strliteral(fname);
        bool dotted = false;
        while (lex.tok == TK_DOUBLECOLON) {
            lex.next();
            discharge(e);
            fname = identifier();
            e.kind = EK_FIELDK;
            e.idx = strliteral(fname);
            dotted = true;
        }
        if (dotted) {
            emit(OP_LOADK, e.idx);
            function(fname, false);
            emit(OP_NEWSLOT);
        } else {
            function(fname, false);
            emit(OP_NEWSLOTVAR, strliteral(fname));
        }
        popstatement();
    }

    // class statement -> 'class' unary classbody, where the expression names a global or a slot
    void classstatement() {
        lex.next();
        bool self = lex.tok == TK_THIS;
        operand = OPERAND_CLASSNAME;
        Exp e = unary();
        operand = OPERAND_NONE;
        // 'this' alone is the function's first local
        bool thisalone = self && e.kind == EK_VALUE && fs->proto->code.back().op == OP_GETLOCAL &&
                         fs->proto->code.back().arg == 0;
        if (e.kind == EK_LOCAL || e.kind == EK_OUTER || thisalone)
            error("cannot create a class in a local with the syntax(class <local>)");
        // a bare 'base' is taken for a name and what follows must open a class body
        if (e.base && e.kind == EK_VALUE && lex.tok != '{' && lex.tok != TK_EXTENDS && lex.tok != TK_ATTR_OPEN)
            error("expected '{'");
        if (e.kind == EK_VALUE || e.base || e.basemember) error("invalid class name");
        if (e.kind == EK_FIELDK) emit(OP_LOADK, e.idx);
        classbody();
        if (e.kind == EK_VAR) emit(OP_NEWSLOTVAR, e.idx);
        else emit(OP_NEWSLOT);
        popstatement();
    }

    SQObjectPtr constantvalue() {
        bool neg = accept('-');
        SQObjectPtr v;
        switch (lex.tok) {
        case TK_INTEGER: v = SQObjectPtr(neg ? (SQInteger)(0ULL - (uint64_t)lex.ival) : lex.ival); break;
        case TK_FLOAT: v = SQObjectPtr(neg ? -lex.fval : lex.fval); break;
        case TK_STRING:
        case TK_TRUE:
        case TK_FALSE:
            if (neg) error("scalar expected : integer,float");
            if (lex.tok == TK_STRING) v = ss->strobj(lex.sval.data(), (SQInteger)lex.sval.size());
            else v = sq_bool(lex.tok == TK_TRUE);
            break;
        default: error(neg ? "scalar expected : integer,float" : "scalar expected : integer,float or string");
        }
        lex.next();
        return v;
    }

    // enum -> 'enum' name '{' {name ['=' constant] [',']} '}'
    void enumstatement() {
        lex.next();
        std::string ename = identifier();
        SQObjectPtr table(new (ss) SQTable(ss));
        expect('{');
        SQInteger next = 0;
        while (lex.tok != '}') {
            std::string key = identifier();
            SQObjectPtr val;
            if (accept('=')) {
                val = constantvalue();
            } else {
                val = SQObjectPtr(next++);
            }
            table._unVal.pTable->newslot(ss->strobj(key.c_str()), val);
            accept(',');
        }
        lex.next();
        ss->consttable._unVal.pTable->newslot(ss->strobj(ename.c_str()), table);
    }

    // const -> 'const' name '=' constant
    void conststatement() {
        lex.next();
        std::string cname = identifier();
        expect('=');
        SQObjectPtr v = constantvalue();
        ss->consttable._unVal.pTable->newslot(ss->strobj(cname.c_str()), v);
    }

    // try -> 'try' stmt 'catch' '(' name ')' stmt
    void trystatement(bool terminated) {
        lex.next();
        SQInteger trap = emit(OP_PUSHTRAP);
        fs->ntraps++;
        body(false); // 'catch' follows the statement at once: 'try x; catch' is refused
        fs->ntraps--;
        emit(OP_POPTRAP, 1);
        SQInteger jend = emit(OP_JMP);
        patch(trap);
        expect(TK_CATCH);
        expect('(');
        SQInteger n = nlocals();
        addlocal(identifier()); // the handler finds the error in this slot
        expect(')');
        body(terminated);
        poplocals(n);
        patch(jend);
    }
};

} // namespace

SQObjectPtr sq_compilesource(SQVM *v, const char *src, SQInteger len, const char *sourcename, SQInteger *line,
                             SQInteger *col) {
    Compiler c(v, src, len, sourcename);
    try {
        SQObjectPtr p = c.compile();
        try {
            sq_verifyproto(v, p._unVal.pFunctionProto);
        } catch (SQException &) {
            throw SQCompileError{"internal compiler error", 0, 0};
        }
        return p;
    } catch (const SQCompileError &e) {
        *line = e.line;
        *col = e.col;
        throw SQException{v->ss->strobj(e.msg.c_str())};
    }
}
