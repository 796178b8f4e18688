// Compiled-closure files: writes a function prototype tree and reads it back, refusing anything
// that is not exactly what this engine wrote (checked down to every operand and stack depth).
#include <algorithm>
#include <cstring>

#include "sqopcodes.h"
#include "sqvm.h"

namespace {

// Layout: tag (uint16 0xFAFA), signature "Z64SQ", format version, sizeof checks, then the prototype.
const char kSignature[5] = {'Z', '6', '4', 'S', 'Q'};
// Instructions are stored as raw memory, so this number also stands for the opcode numbering and
// the operand layout. Reordering SQ_OPCODES or changing what an operand means needs a new number,
// because the size checks in the header would not notice either.
constexpr uint32_t kFormatVersion = 3; // 3: assignments used as statements drop their value (b = 1)
constexpr uint32_t kMaxCount = 1u << 24; // bounds every length read from a file
// Reader::proto calls itself for nested functions, so this caps the native stack a file can use.
// Depths 0 to 200 load and 201 is refused.
constexpr int kMaxNesting = 200;

// These values are written to the file as one byte each, so their order is part of the format.
enum LiteralTag : uint8_t { LT_NULL, LT_INTEGER, LT_FLOAT, LT_BOOL, LT_STRING };

// Built from the same list as SQOpcode, so an opcode indexes its own entry. CALL, TAILCALL,
// CLOSURE, CLASS and SETTOP depend on their operands, and verify() replaces their entries.
const int kStackEffect[] = {
#define SQ_OPEFFECT(name, effect) effect,
    SQ_OPCODES(SQ_OPEFFECT)
#undef SQ_OPEFFECT
};

// Values each instruction reads from the top of the stack (variable ones are set in verify()).
int sq_pops(SQOpcode op) {
    // The net effect hides operands that are replaced by a result: GETK has effect 0 yet reads one
    // value, GET has -1 yet reads two. Such opcodes are therefore listed by hand, and a new one
    // with hidden operands needs a case here.
    switch (op) {
    case OP_SETLOCAL: case OP_STORELOCAL: case OP_SETOUTER: case OP_POP: case OP_DUP: case OP_GETK: case OP_SETVAR:
    case OP_NEWSLOTVAR: case OP_UNM: case OP_NOT: case OP_BNOT: case OP_TYPEOF: case OP_CLONE:
    case OP_RESUME: case OP_ARITHI: case OP_ARITHK: case OP_ARITHL: case OP_ARITHO: case OP_JZ: case OP_JNZ: case OP_AND: case OP_OR: case OP_PREPCALLK:
    case OP_RETURN: case OP_YIELD: case OP_THROW: case OP_TABLESLOTL: case OP_APPENDL: return 1;
    case OP_DUP2: case OP_GET: case OP_DELETE: case OP_INCFIELD: case OP_PREPCALL: case OP_APPEND: case OP_SWAPARITH: return 2;
    case OP_SET: case OP_NEWSLOT: case OP_TABLESLOT: case OP_GETBELOW: return 3;
    case OP_NEWMEMBER: return 4;
    default: return kStackEffect[op] < 0 ? -kStackEffect[op] : 0;
    }
}

// Runs the switch once per opcode at start-up, so that verify() needs just an array lookup for
// each instruction.
struct PopTable {
    int v[OP_COUNT];
    PopTable() {
        for (int i = 0; i < OP_COUNT; i++) v[i] = sq_pops((SQOpcode)i);
    }
    int operator[](int i) const { return v[i]; }
};
const PopTable kPops;

// Serializes in the machine's own byte order by copying memory. Errors leave through v->raise as
// an exception, which sq_writeclosure turns into a result; bytes already handed to the callback
// are not taken back.
struct Writer {
    SQVM *v;
    SQWRITEFUNC fn;
    SQUserPointer up;
    // The callback must take the whole block in one call, as a short count is an error and not a
    // reason to retry. Zero lengths skip the callback.
    void bytes(const void *p, SQInteger n) {
        if (n > 0 && fn(up, (SQUserPointer)p, n) != n) v->raise("io error, write function failure");
    }
    void u32(uint32_t x) { bytes(&x, 4); }
    void i64(int64_t x) { bytes(&x, 8); }
    // A value that is not a string becomes the length UINT32_MAX with no bytes after it, which
    // keeps a missing name apart from an empty one (length 0).
    void str(const SQObjectPtr &s) {
        if (s._type != OT_STRING) {
            u32(UINT32_MAX);
            return;
        }
        u32((uint32_t)s._unVal.pString->len);
        bytes(s._unVal.pString->val, s._unVal.pString->len);
    }
    // The tag goes first because it tells the reader how much follows: nothing for null, four
    // bytes for a float, eight for an integer or bool. A bool thus takes nine bytes, tag 3 and
    // then the integer.
    void literal(const SQObjectPtr &o) {
        uint8_t tag;
        switch (o._type) {
        case OT_INTEGER: tag = LT_INTEGER; bytes(&tag, 1); i64(o._unVal.nInteger); break;
        case OT_FLOAT: tag = LT_FLOAT; bytes(&tag, 1); bytes(&o._unVal.fFloat, 4); break;
        case OT_BOOL: tag = LT_BOOL; bytes(&tag, 1); i64(o._unVal.nInteger); break;
        case OT_STRING: tag = LT_STRING; bytes(&tag, 1); str(o); break;
        case OT_NULL: tag = LT_NULL; bytes(&tag, 1); break;
        default: v->raise("cannot serialize a %s literal", sq_typename(o._type).c_str());
        }
    }
    // The order of the fields is the format, and Reader::proto must read them in the same order.
    // Nested functions come last, since the reader checks their outers against this function's
    // stack size and outer count.
    void proto(SQFunctionProto *p) {
        str(p->name);
        str(p->source);
        i64(p->nparams);
        i64(p->ndefaults);
        i64(p->stacksize);
        i64(p->firstline);
        uint8_t flags = (p->varargs ? 1 : 0) | (p->generator ? 2 : 0);
        bytes(&flags, 1);
        u32((uint32_t)p->literals.size());
        for (SQObjectPtr &l : p->literals) literal(l);
        u32((uint32_t)p->paramnames.size());
        for (SQObjectPtr &n : p->paramnames) str(n);
        u32((uint32_t)p->outers.size());
        for (SQOuterVarInfo &o : p->outers) {
            uint8_t local = o.fromlocal ? 1 : 0;
            bytes(&local, 1);
            i64(o.index);
            str(o.name);
        }
        u32((uint32_t)p->locals.size());
        for (SQLocalVarInfo &l : p->locals) {
            str(l.name);
            i64(l.slot);
            i64(l.startpc);
            i64(l.endpc);
        }
        u32((uint32_t)p->lines.size());
        for (SQLineInfo &l : p->lines) {
            i64(l.pc);
            i64(l.line);
        }
        u32((uint32_t)p->code.size());
        bytes(p->code.data(), (SQInteger)(p->code.size() * sizeof(SQInstruction)));
        u32((uint32_t)p->functions.size());
        for (SQObjectPtr &f : p->functions) proto(f._unVal.pFunctionProto);
    }
};

// Mirror of Writer. Every failure throws, so no method returns a status and a half-read prototype
// never reaches the caller.
struct Reader {
    SQVM *v;
    SQREADFUNC fn;
    SQUserPointer up;
    // Squirrel 3.1's texts: one for a stream that ends early, one for anything else wrong in it.
    [[noreturn]] void bad() { v->raise("invalid or corrupted closure stream"); }
    void bytes(void *p, SQInteger n) {
        if (n > 0 && fn(up, p, n) != n)
            v->raise("io error, read function failure, the origin stream could be corrupted/trucated");
    }
    uint32_t u32() {
        uint32_t x;
        bytes(&x, 4);
        return x;
    }
    int64_t i64() {
        int64_t x;
        bytes(&x, 8);
        return x;
    }
    // Checked before any loop uses it; exactly 1 << 24 still passes.
    uint32_t count() {
        uint32_t n = u32();
        if (n > kMaxCount) bad();
        return n;
    }
    // The missing-string marker is accepted just where the caller allows it; elsewhere it exceeds
    // kMaxCount and is refused.
    SQObjectPtr str(bool allownull = false) {
        uint32_t n = u32();
        if (n == UINT32_MAX && allownull) return SQObjectPtr();
        if (n > kMaxCount) bad();
        std::string s;
        // Reading in chunks keeps memory in step with the data that really arrives, so a damaged
        // length fails at the end of the stream instead of allocating up front. A length of 600 is
        // read as 256, 256 and 88.
        char chunk[256];
        for (uint32_t done = 0; done < n;) {
            uint32_t k = std::min<uint32_t>(n - done, sizeof chunk);
            bytes(chunk, k);
            s.append(chunk, k);
            done += k;
        }
        return v->ss->strobj(s.data(), (SQInteger)n);
    }
    SQObjectPtr literal() {
        uint8_t tag;
        bytes(&tag, 1);
        switch (tag) {
        case LT_NULL: return SQObjectPtr();
        case LT_INTEGER: return SQObjectPtr((SQInteger)i64());
        case LT_FLOAT: {
            SQFloat f;
            bytes(&f, 4);
            return SQObjectPtr(f);
        }
        case LT_BOOL: return sq_bool(i64() != 0);
        case LT_STRING: return str();
        default: bad();
        }
    }
    // parentstack and parentouters are the enclosing function's stack size and outer count, the
    // limits for what this function may capture.
    SQObjectPtr proto(int depth, SQInteger parentstack, SQInteger parentouters) {
        if (depth > kMaxNesting) bad();
        SQFunctionProto *p = new SQFunctionProto();
        // Takes hold of the prototype before the first read, so that it has an owner if anything
        // below throws.
        SQObjectPtr po(p);
        // Not part of the stream: it follows the setting of the engine that loads the file.
        p->lineevents = v->ss->debuginfo;
        p->name = str(true);
        p->source = str(true);
        p->nparams = i64();
        p->ndefaults = i64();
        p->stacksize = i64();
        p->firstline = i64();
        uint8_t flags;
        bytes(&flags, 1);
        p->varargs = flags & 1;
        p->generator = flags & 2;
        // Slot 0 is 'this', so there is at least one parameter, and it can have no default: with
        // nparams 3, ndefaults may be at most 2. The parameters must also fit in the frame.
        if (p->nparams < 1 || p->ndefaults < 0 || p->ndefaults >= p->nparams || p->stacksize < p->nparams ||
            p->stacksize > 65535 || flags > 3)
            bad();
        for (uint32_t i = 0, n = count(); i < n; i++) p->literals.push_back(literal());
        for (uint32_t i = 0, n = count(); i < n; i++) p->paramnames.push_back(str());
        for (uint32_t i = 0, n = count(); i < n; i++) {
            uint8_t local;
            bytes(&local, 1);
            SQInteger index = i64();
            // The flag picks the limit: a slot of the parent's frame or an index into the parent's
            // own outers. The CLOSURE case in verify() later narrows the slot to those live at
            // that instruction.
            if (local > 1 || index < 0 || index >= (local ? parentstack : parentouters)) bad();
            p->outers.push_back(SQOuterVarInfo{local == 1, index, str()});
        }
        for (uint32_t i = 0, n = count(); i < n; i++) {
            SQObjectPtr name = str();
            // Separate declarators are evaluated left to right, which matches the order written.
            // As plain function arguments the three reads could happen in any order.
            SQInteger slot = i64(), start = i64(), end = i64();
            if (slot < 0 || slot >= p->stacksize) bad();
            p->locals.push_back(SQLocalVarInfo{name, slot, start, end});
        }
        for (uint32_t i = 0, n = count(); i < n; i++) {
            SQInteger pc = i64(), line = i64();
            p->lines.push_back(SQLineInfo{pc, line});
        }
        uint32_t ncode = count();
        if (ncode == 0) bad();
        // read one instruction at a time: a damaged count must not allocate before the data runs out
        for (uint32_t i = 0; i < ncode; i++) {
            SQInstruction in;
            bytes(&in, sizeof in);
            p->code.push_back(in);
        }
        // Children must be loaded before verify(p), whose CLOSURE case looks at their defaults and
        // outers. Each child has already passed its own verify() when it returns.
        for (uint32_t i = 0, n = count(); i < n; i++)
            p->functions.push_back(proto(depth + 1, p->stacksize, (SQInteger)p->outers.size()));
        verify(p);
        return po;
    }

    // Walks every path through the code tracking the stack depth, so that no instruction can read
    // outside the frame or a literal, jump outside the code, or reach one point at two depths.
    void verify(SQFunctionProto *p) {
        // A worklist walk: depth holds the stack depth on entry to each instruction, or -1 while
        // no path has reached it. An instruction is queued just once, when its depth is first set,
        // so loops in the code end the walk too.
        SQInteger n = (SQInteger)p->code.size();
        // The frame starts with the parameters, plus one slot for the extra arguments: two
        // parameters with varargs give depth 3.
        SQInteger start = p->nparams + (p->varargs ? 1 : 0);
        std::vector<SQInteger> depth((size_t)n, -1);
        std::vector<SQInteger> work;
        auto reach = [&](SQInteger pc, SQInteger d) {
            // pc == n is refused as well, so code cannot run off its end.
            if (pc < 0 || pc >= n || d < 0 || d > p->stacksize) bad();
            if (depth[(size_t)pc] == -1) {
                depth[(size_t)pc] = d;
                work.push_back(pc);
            } else if (depth[(size_t)pc] != d) {
                bad();
            }
        };
        reach(0, start);
        SQInteger nlit = (SQInteger)p->literals.size();
        while (!work.empty()) {
            SQInteger pc = work.back();
            work.pop_back();
            const SQInstruction &in = p->code[(size_t)pc];
            SQInteger d = depth[(size_t)pc];
            // Must come before the table lookups below, which use the opcode as an index.
            if (in.op >= OP_COUNT) bad();
            SQInteger effect = kStackEffect[in.op];
            SQInteger pops = kPops[in.op];
            bool falls = true;
            if (sq_assigns((SQOpcode)in.op)) {
                if (in.b > 1) bad();
                // With b = 1 the value is dropped too, so SET goes from -2 to -3.
                effect -= in.b;
            }
            switch ((SQOpcode)in.op) {
            case OP_LOADK:
            case OP_GETK:
            case OP_GETVAR:
            case OP_SETVAR:
            case OP_NEWSLOTVAR:
            case OP_INCVAR:
            case OP_PREPCALLK:
                if (in.arg < 0 || in.arg >= nlit) bad();
                break;
            case OP_GETLOCAL:
            case OP_SETLOCAL:
            case OP_INCLOCAL:
            case OP_STEPLOCAL:
                // The limit is the current depth, not the frame size: a slot above the live values
                // holds nothing yet.
                if (in.arg < 0 || in.arg >= d) bad();
                break;
            case OP_STORELOCAL:
                // The value on top is popped, so the target must lie below it: at depth 4, slots 0
                // to 2 are valid.
                if (in.arg < 0 || in.arg >= d - 1) bad();
                break;
            case OP_NEWSLOTL:
            case OP_SETL:
                if (in.a >= d || in.b >= d || in.arg < 0 || in.arg >= nlit) bad();
                break;
            case OP_TABLESLOTL:
                if (in.b >= d || in.arg < 0 || in.arg >= nlit) bad();
                break;
            case OP_APPENDL:
                if (in.arg < 0 || in.arg >= d) bad();
                break;
            case OP_GETOUTER:
            case OP_SETOUTER:
            case OP_INCOUTER:
                if (in.arg < 0 || in.arg >= (SQInteger)p->outers.size()) bad();
                break;
            case OP_CALL:
            case OP_TAILCALL:
                if (in.arg < 1) bad();
                // arg counts 'this', hence at least 1. For f(x, y) arg is 3: four values go
                // (function, this, x, y) and one result comes, an effect of -3.
                pops = in.arg + 1;
                effect = -in.arg;
                break;
            case OP_CLOSURE: {
                if (in.arg < 0 || in.arg >= (SQInteger)p->functions.size()) bad();
                SQFunctionProto *child = p->functions[(size_t)in.arg]._unVal.pFunctionProto;
                // The defaults are on the stack, so b must match the count the child declares. Two
                // defaults give pops 2 and effect -1.
                if (in.b != child->ndefaults) bad();
                for (SQOuterVarInfo &o : child->outers)
                    if (o.fromlocal && o.index >= d) bad();
                pops = in.b;
                effect = 1 - in.b;
                break;
            }
            case OP_CLASS:
                // Both are flags that double as counts: a base without attributes pops one value
                // and pushes the class, effect 0.
                if (in.a > 1 || in.b > 1) bad();
                pops = in.a + in.b;
                effect = 1 - pops;
                break;
            case OP_JMP:
                // Jumps count from the next instruction: at pc 10 with arg -4 the target is 7. A
                // backward jump must arrive at the depth first recorded there, so a loop cannot
                // grow the stack.
                reach(pc + 1 + in.arg, d);
                falls = false;
                break;
            case OP_JZ:
            case OP_JNZ: reach(pc + 1 + in.arg, d - 1); break;
            case OP_AND:
            case OP_OR:
                // The two exits differ by one value. From depth 5 the jump keeps the tested value
                // and lands at 5, while falling through pops it and goes on at 4, which the
                // table's effect of 0 does not express.
                reach(pc + 1 + in.arg, d);
                effect = -1;
                break;
            case OP_FOREACH:
                // All four loop slots, b to b+3, must be live: b = 2 needs a depth of at least 6.
                if (in.b + 4 > d) bad();
                reach(pc + 1 + in.arg, d);
                break;
            // The handler is entered with one value more than the depth here; the normal path goes
            // on unchanged.
            case OP_PUSHTRAP: reach(pc + 1 + in.arg, d + 1); break;
            case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV: case OP_MOD: case OP_BAND: case OP_BOR:
            case OP_BXOR: case OP_SHL: case OP_SHR: case OP_USHR: case OP_EQ: case OP_NE: case OP_LT: case OP_LE:
            case OP_GT: case OP_GE: case OP_CMP3:
                if (in.b) { // result stored in slot b-1, below both operands
                    // At depth 5 the operands are in slots 3 and 4, so b may be 1 to 3. Nothing is
                    // left on the stack then, and the depth falls to 3.
                    if (in.b - 1 >= d - 2) bad();
                    effect--;
                }
                break;
            case OP_SWAPARITH:
                if (in.a < OP_ADD || in.a > OP_MOD) bad();
                break;
            case OP_ARITHI:
            case OP_ARITHK:
            case OP_ARITHL:
            case OP_ARITHO:
            case OP_ARITHLI:
            case OP_ARITHLK:
            case OP_ARITHLL: {
                if (in.a < OP_ADD || in.a > OP_CMP3) bad();
                // Relies on the opcode order: ARITHLI, ARITHLK and ARITHLL come after the other
                // ARITH forms. In these three b is the slot of the left operand; in the others it
                // is a destination plus one, with 0 for none.
                bool withlocal = in.op >= OP_ARITHLI;
                if (withlocal && in.b >= d) bad();
                if (!withlocal && in.b) { // result stored in slot b-1, below the operand
                    if (in.b - 1 >= d - 1) bad();
                    effect--;
                }
                if ((in.op == OP_ARITHK || in.op == OP_ARITHLK) && (in.arg < 0 || in.arg >= nlit)) bad();
                if ((in.op == OP_ARITHL || in.op == OP_ARITHLL) && (in.arg < 0 || in.arg >= d)) bad();
                if (in.op == OP_ARITHO && (in.arg < 0 || in.arg >= (SQInteger)p->outers.size())) bad();
                break;
            }
            case OP_NEWARRAY:
            case OP_POPTRAP:
                if (in.arg < 0) bad();
                break;
            case OP_SETTOP:
                // SETTOP can only lower the stack or leave it as it is: from depth 7 with arg 4
                // the effect is -3.
                if (in.arg < 0 || in.arg > d) bad();
                effect = in.arg - d;
                break;
            case OP_RETURN:
            case OP_RETURNNULL:
            // No path continues from here, so the next instruction is checked only if something
            // else reaches it.
            case OP_THROW: falls = false; break;
            default: break;
            }
            // The depth after the instruction is not enough: GET at depth 1 would leave a legal 0
            // while reading two values.
            if (pops > d) bad();
            if (falls) reach(pc + 1, d + effect);
        }
    }
};

} // namespace

// Takes the closure from the top of the stack and leaves it there.
SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up) {
    if (sq_gettop(v) < 1 || !writef) return sq_throwerror(v, "invalid parameters");
    SQObjectPtr c = v->stack[(size_t)v->top - 1];
    if (c._type != OT_CLOSURE) {
        std::string msg = "wrong argument type, expected 'function' got '" + sq_typename(c._type) + "'";
        return sq_throwerror(v, msg.c_str());
    }
    // The stream holds the prototype alone, not the values a closure has captured, and
    // sq_readclosure refuses a root with outers.
    if (!c._unVal.pClosure->fp()->outers.empty())
        return sq_throwerror(v, "a closure with free valiables bound it cannot be serialized");
    try {
        Writer w{v, writef, up};
        uint16_t tag = SQ_BYTECODE_STREAM_TAG;
        w.bytes(&tag, 2);
        w.bytes(kSignature, sizeof kSignature);
        w.u32(kFormatVersion);
        // Integers, floats and instructions are copied as memory, so a build with other sizes must
        // reject the file.
        uint8_t sizes[3] = {sizeof(SQInteger), sizeof(SQFloat), sizeof(SQInstruction)};
        w.bytes(sizes, 3);
        w.proto(c._unVal.pClosure->fp());
        return SQ_OK;
    } catch (SQException &e) {
        v->lasterror = e.value;
        return SQ_ERROR;
    }
}

// Pushes the closure only once the whole tree has been read and verified; on failure nothing is
// pushed and the error is in lasterror.
SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up) {
    if (!readf) return sq_throwerror(v, "invalid parameters");
    try {
        Reader r{v, readf, up};
        uint16_t tag;
        r.bytes(&tag, 2);
        char sig[sizeof kSignature];
        r.bytes(sig, sizeof sig);
        if (tag != SQ_BYTECODE_STREAM_TAG || memcmp(sig, kSignature, sizeof sig) != 0) r.bad();
        uint32_t version = r.u32();
        uint8_t sizes[3];
        r.bytes(sizes, 3);
        if (version != kFormatVersion || sizes[0] != sizeof(SQInteger) || sizes[1] != sizeof(SQFloat) ||
            sizes[2] != sizeof(SQInstruction))
            r.bad();
        // With both limits 0, no outer index is valid for the root function.
        SQObjectPtr p = r.proto(0, 0, 0);
        if (!p._unVal.pFunctionProto->outers.empty()) r.bad();
        // The root table is not in the file, so the closure gets that of the loading VM.
        SQObjectPtr c(SQClosure::make(v->ss, p._unVal.pFunctionProto, v->roottable));
        v->push(c);
        return SQ_OK;
    } catch (SQException &e) {
        v->lasterror = e.value;
        return SQ_ERROR;
    } catch (std::bad_alloc &) {
        return sq_throwerror(v, "out of memory");
    }
}

// Checks a freshly compiled prototype with the same verifier the loader uses.
void sq_verifyproto(SQVM *v, SQFunctionProto *p) {
    // verify() reads no stream and needs v just to raise errors, so the callbacks can be null. A
    // failure leaves as an exception, not as a result code.
    Reader r{v, nullptr, nullptr};
    // verify() covers one function's own code, so nested functions need their own call.
    for (SQObjectPtr &f : p->functions) sq_verifyproto(v, f._unVal.pFunctionProto);
    r.verify(p);
}
