// The virtual machine: value semantics (get/set, arithmetic, comparison) and the interpreter loop.
#include "sqvm.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "sqopcodes.h"

namespace {
// Script calls do not nest on the C stack, so these bound only memory: a million frames of a small
// function take about 200 MB (Squirrel 3.1 has no bound; it runs out of memory and crashes).
constexpr SQInteger kMaxFrames = 1 << 20;
constexpr SQInteger kMaxStack = 1 << 24;
constexpr SQInteger kMaxNativeDepth = 100; // nested native calls and execute()s, as Squirrel 3.1 allows
// Frames kept for the error handler; native nesting keeps none, as in Squirrel 3.1, where a handler called at
// the nesting limit fails (and its error is ignored) once it calls a native.
constexpr SQInteger kHandlerReserve = 64;
} // namespace

SQVM::SQVM(SQSharedState *s) : SQCollectable(s), framelimit(kMaxFrames), nativelimit(kMaxNativeDepth) {
    stack.resize(256);
}

SQVM::~SQVM() {
    closeouters(0);
    if (releasehook) releasehook(foreign, 0);
}

void SQVM::gcvisit(SQGCVisitor &v) {
    for (SQObjectPtr &o : stack) v.visit(o);
    for (size_t i = 0; i < frames.size(); i++) v.visit(frames[i].closure);
    v.visit(roottable);
    v.visit(errorhandler);
    v.visit(debughook);
    v.visit(lasterror);
    v.visit(suspendvalue);
    v.visit(pendingerror);
}

void SQVM::gcclear() {
    closeouters(0);
    for (SQObjectPtr &o : stack) o.null();
    frames.clear();
    traps.clear();
    top = 0;
    roottable.null();
    errorhandler.null();
    sethook(SQObjectPtr(), nullptr);
    lasterror.null();
    suspendvalue.null();
    pendingerror.null();
}

SQObjectPtr sq_roottable(SQVM *v) { return v->roottable; }

// ---------------------------------------------------------------- stack


void SQVM::grow(SQInteger n) {
    if (top + n > kMaxStack) raise("stack overflow");
    size_t size = stack.size();
    while ((SQInteger)size < top + n) size *= 2;
    stack.resize(size);
}

void SQVM::growtop(SQInteger t) {
    reserve(t - top);
    top = t;
}

// ---------------------------------------------------------------- errors

void SQVM::raise(const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    throw SQException{ss->strobj(buf)};
}

void SQVM::raiseobj(const SQObject &o) { throw SQException{SQObjectPtr(o)}; }

void SQVM::stop() { throw SQException{ss->strobj("instruction limit reached"), true}; }

// A value as error texts show it: strings as they are, numbers as numbers, anything else by its type.
static std::string sq_errtext(const SQObject &o) {
    char buf[64];
    switch (o._type) {
    case OT_STRING: return std::string(o._unVal.pString->val, (size_t)o._unVal.pString->len);
    case OT_INTEGER: snprintf(buf, sizeof buf, "%lld", (long long)o._unVal.nInteger); return buf;
    case OT_FLOAT: snprintf(buf, sizeof buf, "%.14g", (double)o._unVal.fFloat); return buf;
    default: return sq_typename(o._type);
    }
}

void SQVM::raiseidx(const SQObject &key) { raise("the index '%.50s' does not exist", sq_errtext(key).c_str()); }

SQInteger SQVM::currentline(const SQCallInfo &ci) const {
    if (ci.closure._type != OT_CLOSURE) return -1;
    SQFunctionProto *p = ci.closure._unVal.pClosure->fp();
    return p->lineof((SQInteger)(ci.pc - p->code.data()) - 1);
}

// Runs the error handler with the failing frames still on the stack; a failing handler is ignored, its
// error stored in *failure when asked for.
void SQVM::callerrorhandler(const SQObject &err, SQObjectPtr *failure) {
    if (errorhandler._type != OT_CLOSURE && errorhandler._type != OT_NATIVECLOSURE) return;
    SQObjectPtr h = errorhandler;
    SQObjectPtr root = roottable;
    SQInteger savedtop = top;
    framelimit += kHandlerReserve;
    try {
        callvalue(h, root, &err, 1);
    } catch (SQException &e) {
        if (failure) *failure = e.value;
    }
    framelimit -= kHandlerReserve;
    settop(savedtop);
}

// ---------------------------------------------------------------- type helpers

// Room for the text of any value sq_text formats.
static const size_t kTextMax = 64;

// Writes the default text of a value (no _tostring) into buf of kTextMax bytes; returns its length.
static SQInteger sq_text(const SQObject &o, char *buf) {
    std::to_chars_result r{buf, std::errc()};
    switch (o._type) {
    case OT_INTEGER: r = std::to_chars(buf, buf + kTextMax, (long long)o._unVal.nInteger); break;
    // Same text as printf's %g, without its format parsing.
    case OT_FLOAT: r = std::to_chars(buf, buf + kTextMax, (double)o._unVal.fFloat, std::chars_format::general, 6); break;
    case OT_BOOL: return o._unVal.nInteger ? (memcpy(buf, "true", 4), 4) : (memcpy(buf, "false", 5), 5);
    default: // null too: "(null : 0x(nil))"
        int n = snprintf(buf, kTextMax, "(%s : 0x%p)", sq_typename(o._type).c_str(), o._unVal.pUserPointer);
        return std::min(n, (int)kTextMax - 1);
    }
    return r.ptr - buf;
}

static bool sq_hastostring(const SQObject &o) {
    return o._type == OT_INSTANCE || o._type == OT_TABLE || o._type == OT_USERDATA;
}

SQObjectPtr SQVM::tostring(const SQObject &o) {
    if (o._type == OT_STRING) return SQObjectPtr(o);
    if (sq_hastostring(o)) {
        SQObjectPtr fn;
        if (metamethod(o, MT_TOSTRING, fn)) {
            SQObjectPtr r = callvalue(fn, o, nullptr, 0);
            if (r._type == OT_STRING) return r;
        }
    }
    char buf[kTextMax];
    return ss->strobj(buf, sq_text(o, buf));
}

// One operand of a string concatenation as text: a string as it is, a value with a possible _tostring
// through tostring, anything else formatted into buf so no temporary string is interned. hold keeps a
// string alive while the other operand's _tostring runs script code.
static const char *sq_concattext(SQVM *vm, const SQObject &o, char *buf, SQObjectPtr &hold, SQInteger &len) {
    if (o._type != OT_STRING && !sq_hastostring(o)) {
        len = sq_text(o, buf);
        return buf;
    }
    hold = o._type == OT_STRING ? SQObjectPtr(o) : vm->tostring(o);
    len = hold._unVal.pString->len;
    return hold._unVal.pString->val;
}

SQObjectPtr SQVM::typeof_(const SQObject &o) {
    if (o._type == OT_INSTANCE || o._type == OT_TABLE || o._type == OT_USERDATA) {
        SQObjectPtr fn;
        if (metamethod(o, MT_TYPEOF, fn)) return callvalue(fn, o, nullptr, 0);
    }
    return ss->strobj(sq_typename(o._type).c_str());
}

static bool sq_delegatekind(SQObjectType t, SQDelegateKind &k) {
    switch (t) {
    case OT_TABLE: k = DL_TABLE; return true;
    case OT_ARRAY: k = DL_ARRAY; return true;
    case OT_STRING: k = DL_STRING; return true;
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: k = DL_NUMBER; return true;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: k = DL_CLOSURE; return true;
    case OT_GENERATOR: k = DL_GENERATOR; return true;
    case OT_THREAD: k = DL_THREAD; return true;
    case OT_CLASS: k = DL_CLASS; return true;
    case OT_INSTANCE: k = DL_INSTANCE; return true;
    case OT_WEAKREF: k = DL_WEAKREF; return true;
    default: return false;
    }
}

// Finds a metamethod: in the delegate of tables and userdata, in the class of instances.
bool SQVM::metamethod(const SQObject &self, SQMetaMethod mt, SQObjectPtr &fn) {
    if (self._type == OT_INSTANCE) {
        SQClass *c = self._unVal.pInstance->klass();
        if (!c) return false;
        fn = c->metamethods[mt];
        return fn._type != OT_NULL;
    }
    // only the delegate itself holds metamethods (a delegate's own delegate serves the delegate)
    const SQObjectPtr *d = nullptr;
    if (self._type == OT_TABLE) d = &self._unVal.pTable->delegate;
    else if (self._type == OT_USERDATA) d = &self._unVal.pUserData->delegate;
    return d && d->_type == OT_TABLE && d->_unVal.pTable->get(ss->metanames[mt], fn);
}

// ---------------------------------------------------------------- get / set

bool SQVM::getdelegated(const SQObject &self, const SQObject &key, SQObjectPtr &out) {
    SQDelegateKind k;
    if (!sq_delegatekind(self._type, k) || ss->delegates[k]._type != OT_TABLE) return false;
    return ss->delegates[k]._unVal.pTable->get(key, out);
}

static bool sq_toindex(const SQObject &key, SQInteger &i) {
    if (key._type == OT_INTEGER) i = key._unVal.nInteger;
    else if (key._type == OT_FLOAT) i = (SQInteger)key._unVal.fFloat;
    else return false;
    return true;
}

// Weak references stored in containers read as the object they point to.
bool SQVM::get(const SQObject &self, const SQObject &key, SQObjectPtr &out, bool raw, bool throwmissing) {
    if (!getslot(self, key, out, raw, throwmissing)) return false;
    if (out._type == OT_WEAKREF) out = SQObjectPtr(out._unVal.pWeakRef->obj);
    return true;
}

bool SQVM::getslot(const SQObject &self, const SQObject &key, SQObjectPtr &out, bool raw, bool throwmissing) {
    switch (self._type) {
    case OT_TABLE: {
        SQTable *t = self._unVal.pTable;
        if (t->get(key, out)) return true;
        if (!raw && t->delegate._type == OT_TABLE) return getthroughdelegates(self, key, out, throwmissing);
        break;
    }
    case OT_ARRAY: {
        SQInteger i;
        if (sq_toindex(key, i)) {
            SQValueArray &a = self._unVal.pArray->values;
            if (i >= 0 && i < (SQInteger)a.size()) {
                out = a[(size_t)i];
                return true;
            }
            if (throwmissing) raiseidx(key);
            return false;
        }
        break;
    }
    case OT_STRING: {
        SQInteger i;
        if (sq_toindex(key, i)) {
            SQString *s = self._unVal.pString;
            if (i < 0) i += s->len; // a negative index counts from the end
            if (i >= 0 && i < s->len) {
                out = SQObjectPtr((SQInteger)(signed char)s->val[i]);
                return true;
            }
            if (throwmissing) raiseidx(key);
            return false;
        }
        break;
    }
    case OT_INSTANCE:
        if (self._unVal.pInstance->get(key, out)) return true;
        break;
    case OT_CLASS:
        if (self._unVal.pClass->get(key, out)) return true;
        break;
    case OT_USERDATA:
        if (!raw)
            for (SQObjectPtr d = self._unVal.pUserData->delegate; d._type == OT_TABLE;
                 d = SQObjectPtr(d._unVal.pTable->delegate))
                if (d._unVal.pTable->get(key, out)) return true;
        break;
    default: break;
    }
    if (!raw && getfallback(self, key, out)) return true;
    if (throwmissing) raiseidx(key);
    return false;
}

// What self's slots lack: its _get, then the default methods of its type.
bool SQVM::getfallback(const SQObject &self, const SQObject &key, SQObjectPtr &out) {
    if (self._type == OT_TABLE || self._type == OT_INSTANCE || self._type == OT_USERDATA) {
        SQObjectPtr fn;
        if (metamethod(self, MT_GET, fn)) {
            const SQObject args[2] = {self, key};
            SQObject r;
            if (fn._type == OT_NATIVECLOSURE && calldirect(fn._unVal.pNativeClosure, args, 2, r)) {
                out = r;
                return true;
            }
            try {
                out = callvalue(fn, self, &key, 1);
                return true;
            } catch (SQException &e) {
                if (e.value._type != OT_NULL) throw; // 'throw null' means not found
            }
        }
    }
    return getdelegated(self, key, out);
}

// A table's delegate is read as a table in its own right (its _get and default methods included) before
// the table's own _get: down the chain each delegate's slots, then back up each one's fallbacks, the
// innermost first. Walked with a list, not recursion, so a chain of any length costs no C stack (delegate
// chains have no cycles).
bool SQVM::getthroughdelegates(const SQObject &self, const SQObject &key, SQObjectPtr &out, bool throwmissing) {
    for (const SQObjectPtr *d = &self._unVal.pTable->delegate; d->_type == OT_TABLE; d = &d->_unVal.pTable->delegate)
        if (d->_unVal.pTable->get(key, out)) return true;
    // no slot has it: the fallbacks may run script, so the chain is held while they do (a short one on
    // the C stack, the rest of a long one on the heap)
    SQObjectPtr nearby[8];
    size_t nnear = 0;
    std::vector<SQObjectPtr> farther;
    nearby[nnear++] = self;
    for (const SQObjectPtr *d = &self._unVal.pTable->delegate; d->_type == OT_TABLE; d = &d->_unVal.pTable->delegate) {
        if (nnear < 8) nearby[nnear++] = *d;
        else farther.push_back(*d);
    }
    for (; !farther.empty(); farther.pop_back())
        if (getfallback(SQObjectPtr(farther.back()), key, out)) return true;
    while (nnear > 0) {
        SQObjectPtr t = std::move(nearby[--nnear]);
        if (getfallback(t, key, out)) return true;
    }
    if (throwmissing) raiseidx(key);
    return false;
}

void SQVM::set(const SQObject &self, const SQObject &key, const SQObject &val, bool raw) {
    if (!tryset(self, key, val, raw)) raiseidx(key);
}

// The root table '::' names in a closure: the one it was made under, while that lives.
const SQObject &SQVM::rootof(const SQClosure *c) const {
    const SQObject &current = roottable;
    const SQObject &r = c->root._type == OT_WEAKREF ? c->root._unVal.pWeakRef->obj : current;
    return r._type == OT_TABLE ? r : current;
}

// An unqualified name or a member of `this` read in closure c: what this lacks comes from the closure's
// root table, asked as any table is, its delegates included (none when that table has died).
void SQVM::getvar(const SQClosure *c, const SQObject &self, const SQObject &key, SQObjectPtr &out) {
    const SQObject &root = c->root._type == OT_WEAKREF ? c->root._unVal.pWeakRef->obj : roottable;
    if (!get(self, key, out, false, false) && !(root._type == OT_TABLE && get(root, key, out, false, false)))
        raiseidx(key);
}

// An unqualified name: what neither this nor its _set takes goes to an existing slot of the current root
// table (not the closure's, as reading does).
void SQVM::setvar(const SQObject &self, const SQObject &key, const SQObject &val) {
    if (!tryset(self, key, val, false) && !(roottable._type == OT_TABLE && roottable._unVal.pTable->set(key, val)))
        raiseidx(key);
}

// Stores into an existing slot of self, its delegates, or through _set; false when none takes the key.
bool SQVM::tryset(const SQObject &self, const SQObject &key, const SQObject &val, bool raw) {
    switch (self._type) {
    case OT_TABLE:
        if (self._unVal.pTable->set(key, val)) return true;
        if (!raw)
            for (SQObjectPtr d = self._unVal.pTable->delegate; d._type == OT_TABLE;
                 d = SQObjectPtr(d._unVal.pTable->delegate))
                if (d._unVal.pTable->set(key, val)) return true;
        break;
    case OT_ARRAY: {
        SQInteger i;
        if (!sq_toindex(key, i))
            raise("indexing %s with %s", sq_typename(self._type).c_str(), sq_typename(key._type).c_str());
        SQValueArray &a = self._unVal.pArray->values;
        if (i < 0 || i >= (SQInteger)a.size()) raiseidx(key);
        a[(size_t)i] = val;
        return true;
    }
    case OT_INSTANCE:
        if (self._unVal.pInstance->set(key, val)) return true;
        break;
    case OT_USERDATA: break;
    default: raise("trying to set '%s'", sq_typename(self._type).c_str());
    }
    if (!raw) {
        SQObjectPtr fn;
        if (metamethod(self, MT_SET, fn)) {
            const SQObject direct[3] = {self, key, val};
            SQObject r;
            if (fn._type == OT_NATIVECLOSURE && calldirect(fn._unVal.pNativeClosure, direct, 3, r)) return true;
            SQObject args[2] = {key, val};
            try {
                callvalue(fn, self, args, 2);
                return true;
            } catch (SQException &e) {
                if (e.value._type != OT_NULL) throw;
            }
        }
    }
    return false;
}

void SQVM::newslot(const SQObject &self, const SQObject &key, const SQObject &val, bool isstatic, bool raw) {
    if (key._type == OT_NULL) raise("null cannot be used as index");
    switch (self._type) {
    case OT_TABLE: {
        SQTable *t = self._unVal.pTable;
        if (!raw && !t->find(key)) {
            SQObjectPtr fn;
            if (metamethod(self, MT_NEWSLOT, fn)) {
                SQObjectPtr args[2] = {SQObjectPtr(key), SQObjectPtr(val)};
                callvalue(fn, self, args, 2);
                return;
            }
        }
        t->newslot(key, val);
        return;
    }
    case OT_CLASS: {
        SQClass *c = self._unVal.pClass;
        if (!c->accepts(val, isstatic)) raise("trying to modify a class that has already been instantiated");
        c->newmember(key, val, SQObjectPtr(), isstatic);
        return;
    }
    case OT_INSTANCE: {
        SQObjectPtr fn;
        if (!raw && metamethod(self, MT_NEWSLOT, fn)) {
            SQObjectPtr args[2] = {SQObjectPtr(key), SQObjectPtr(val)};
            callvalue(fn, self, args, 2);
            return;
        }
        raise("class instances do not support the new slot operator");
    }
    default: raise("indexing %s with %s", sq_typename(self._type).c_str(), sq_typename(key._type).c_str());
    }
}

SQObjectPtr SQVM::deleteslot(const SQObject &self, const SQObject &key, bool raw) {
    if (self._type != OT_TABLE && self._type != OT_INSTANCE && self._type != OT_USERDATA)
        raise("attempt to delete a slot from a %s", sq_typename(self._type).c_str());
    SQObjectPtr fn;
    if (!raw && metamethod(self, MT_DELSLOT, fn)) return callvalue(fn, self, &key, 1);
    if (self._type != OT_TABLE) raise("cannot delete a slot from %s", sq_typename(self._type).c_str());
    SQTable *t = self._unVal.pTable;
    SQObjectPtr old;
    if (!t->get(key, old)) raiseidx(key);
    t->remove(key);
    return SQObjectPtr(sq_stored(old)); // the value it held, read as any read
}

// ---------------------------------------------------------------- arithmetic and comparison

static SQFloat sq_tofloat(const SQObject &o) {
    return o._type == OT_INTEGER ? (SQFloat)o._unVal.nInteger : o._unVal.fFloat;
}

static const char *const kArithNames = "+-*/%";

SQObjectPtr SQVM::arith(int op, const SQObject &a, const SQObject &b) {
    if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
        uint64_t x = (uint64_t)a._unVal.nInteger, y = (uint64_t)b._unVal.nInteger;
        SQInteger sy = b._unVal.nInteger;
        switch (op) {
        case OP_ADD: return SQObjectPtr((SQInteger)(x + y));
        case OP_SUB: return SQObjectPtr((SQInteger)(x - y));
        case OP_MUL: return SQObjectPtr((SQInteger)(x * y));
        case OP_DIV:
            if (sy == 0) raise("division by zero");
            if (sy == -1 && a._unVal.nInteger == INT64_MIN) raise("integer overflow");
            return SQObjectPtr(a._unVal.nInteger / sy);
        case OP_MOD:
            if (sy == 0) raise("division by zero");
            if (sy == -1) return SQObjectPtr((SQInteger)0);
            return SQObjectPtr(a._unVal.nInteger % sy);
        }
    }
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) {
        SQFloat x = sq_tofloat(a), y = sq_tofloat(b);
        switch (op) {
        case OP_ADD: return SQObjectPtr(x + y);
        case OP_SUB: return SQObjectPtr(x - y);
        case OP_MUL: return SQObjectPtr(x * y);
        case OP_DIV: return SQObjectPtr(x / y);
        case OP_MOD: return SQObjectPtr(fmodf(x, y));
        }
    }
    if (op == OP_ADD && (a._type == OT_STRING || b._type == OT_STRING)) {
        char bufa[kTextMax], bufb[kTextMax];
        SQObjectPtr holda, holdb;
        SQInteger la, lb;
        const char *x = sq_concattext(this, a, bufa, holda, la);
        const char *y = sq_concattext(this, b, bufb, holdb, lb);
        if (budget >= 0) charge(la + lb);
        if (holda._type == OT_STRING) return SQObjectPtr(ss->append(holda._unVal.pString, y, lb));
        return SQObjectPtr(ss->concat(x, la, y, lb));
    }
    static const SQMetaMethod mms[] = {MT_ADD, MT_SUB, MT_MUL, MT_DIV, MT_MODULO};
    int k = op == OP_ADD ? 0 : op == OP_SUB ? 1 : op == OP_MUL ? 2 : op == OP_DIV ? 3 : 4;
    SQObjectPtr fn;
    if (metamethod(a, mms[k], fn)) return callvalue(fn, a, &b, 1);
    raise("arith op %c on between '%s' and '%s'", kArithNames[k], sq_typename(a._type).c_str(),
          sq_typename(b._type).c_str());
}

// Values of one type are equal when their bits are (floats too: NaN equals itself, 0.0 and -0.0 differ).
bool SQVM::equal(const SQObject &a, const SQObject &b) {
    if (a._type == b._type) return a._unVal.raw == b._unVal.raw || (a._type == OT_NULL);
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) return sq_tofloat(a) == sq_tofloat(b);
    return false;
}

// Orders two values: negative, zero or positive (a _cmp result as the metamethod returned it). Values of
// one type always compare (by identity when nothing else orders them), null comes before anything else.
SQInteger SQVM::compare(const SQObject &a, const SQObject &b) {
    if (a._type == b._type) {
        if (a._unVal.raw == b._unVal.raw) return 0;
        switch (a._type) {
        case OT_INTEGER: return a._unVal.nInteger < b._unVal.nInteger ? -1 : 1;
        case OT_FLOAT: return a._unVal.fFloat < b._unVal.fFloat ? -1 : 1;
        case OT_STRING: {
            // C string order: up to the first zero byte, the difference of the first bytes that differ
            const unsigned char *x = (const unsigned char *)a._unVal.pString->val;
            const unsigned char *y = (const unsigned char *)b._unVal.pString->val;
            while (*x && *x == *y) x++, y++;
            return (SQInteger)*x - (SQInteger)*y;
        }
        case OT_TABLE:
        case OT_INSTANCE:
        case OT_USERDATA: {
            SQObjectPtr fn;
            if (metamethod(a, MT_CMP, fn)) {
                SQObjectPtr r = callvalue(fn, a, &b, 1);
                if (r._type != OT_INTEGER) raise("_cmp must return an integer");
                return r._unVal.nInteger;
            }
            break;
        }
        default: break;
        }
        return a._unVal.pUserPointer < b._unVal.pUserPointer ? -1 : 1;
    }
    if ((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC)) {
        SQFloat x = sq_tofloat(a), y = sq_tofloat(b);
        return x == y ? 0 : x < y ? -1 : 1;
    }
    if (a._type == OT_NULL) return -1;
    if (b._type == OT_NULL) return 1;
    raise("comparison between '%.50s' and '%.50s'", sq_errtext(a).c_str(), sq_errtext(b).c_str());
}

// The size of a value as a measure of the work done with it (strings, arrays, tables; an instance by its fields).
static SQInteger sq_worksize(const SQObject &o) {
    switch (o._type) {
    case OT_STRING: return o._unVal.pString->len;
    case OT_ARRAY: return (SQInteger)o._unVal.pArray->values.size();
    case OT_TABLE: return o._unVal.pTable->count;
    case OT_INSTANCE: return (SQInteger)o._unVal.pInstance->nvalues;
    default: return 0;
    }
}

SQObjectPtr SQVM::clone(const SQObject &o) {
    if (budget >= 0) charge(sq_worksize(o));
    switch (o._type) {
    case OT_TABLE: {
        SQObjectPtr t = o._unVal.pTable->clone();
        SQObjectPtr fn;
        if (metamethod(t, MT_CLONED, fn)) callvalue(fn, t, &o, 1);
        return t;
    }
    case OT_ARRAY: {
        SQArray *a = new (ss) SQArray(ss, 0);
        SQObjectPtr r(a);
        a->values.assign(o._unVal.pArray->values.begin(), o._unVal.pArray->values.end());
        return r;
    }
    case OT_INSTANCE: {
        SQInstance *src = o._unVal.pInstance;
        if (!src->klass()) return SQObjectPtr(o);
        SQInstance *i = SQInstance::make(ss, src->klass());
        SQObjectPtr r(i);
        for (uint32_t k = 0; k < i->nvalues && k < src->nvalues; k++) i->values()[k] = src->values()[k];
        SQObjectPtr fn;
        if (metamethod(r, MT_CLONED, fn)) callvalue(fn, r, &o, 1);
        return r;
    }
    default: raise("cloning a %s", sq_typename(o._type).c_str());
    }
}

// ---------------------------------------------------------------- calls

SQObjectPtr SQVM::callvalue(const SQObject &fn, const SQObject &self, const SQObject *args, SQInteger nargs,
                             bool raise) {
    SQInteger base = top + 1;
    if (base + nargs + 1 > (SQInteger)stack.size()) {
        // the values may live on this stack, which moves when it grows: hold them while it does
        SQObjectPtr f(fn), s(self);
        std::vector<SQObjectPtr> vals(args, args + nargs);
        reserve(nargs + 2);
        return callvalue(f, s, vals.data(), nargs, raise);
    }
    // room is made and the slots above the top are null: the values are copied straight in
    SQObjectPtr *slot = stack.data() + top;
    auto put = [&slot](const SQObject &o) {
        slot->_type = o._type;
        slot->_unVal = o._unVal;
        sq_objaddref(*slot++);
    };
    put(fn);
    put(self);
    for (SQInteger i = 0; i < nargs; i++) put(args[i]);
    top += nargs + 2;
    struct RaiseScope {
        bool &flag;
        bool saved;
        ~RaiseScope() { flag = saved; }
    } scope{raiseerror, raiseerror};
    raiseerror = raise;
    const SQObjectPtr &callee = stack[(size_t)base - 1];
    if (callee._type == OT_NATIVECLOSURE) callnative(base, nargs + 1, callee._unVal.pNativeClosure, base - 1, true);
    else call(base, nargs + 1, true);
    return std::move(stack[(size_t)--top]); // the slot it leaves is null
}

static SQ_HOT bool sq_typematches(SQInteger mask, SQObjectType t) { return mask == -1 || (mask & _RAW_TYPE(t)); }

static SQ_HOT bool sq_countfits(const SQNativeClosure *nc, SQInteger nargs) {
    SQInteger n = nc->nparamscheck;
    return n == 0 || (n > 0 ? nargs == n : nargs >= -n);
}

// Whether a native takes these arguments: their count and the types it declares for them.
static SQ_HOT bool sq_paramsfit(const SQNativeClosure *nc, const SQObject *args, SQInteger nargs) {
    if (!sq_countfits(nc, nargs)) return false;
    const SQInteger *masks = nc->typecheck.data();
    for (size_t i = 0, n = std::min(nc->typecheck.size(), (size_t)nargs); i < n; i++)
        if (!sq_typematches(masks[i], args[i]._type)) return false;
    return true;
}

// A native's shortcut, taken only where the call could not differ: the parameters fit, no bound environment
// or free variables, no work budget to charge, room under both nesting limits (the call raises those errors
// itself).
bool SQVM::calldirect(const SQNativeClosure *nc, const SQObject *args, SQInteger nargs, SQObject &ret) const {
    return nc->direct && budget < 0 && nc->env._type == OT_NULL && nc->outers.empty() &&
           nativedepth < nativelimit && (SQInteger)frames.size() < framelimit && sq_paramsfit(nc, args, nargs) &&
           nc->direct(args, nargs, &ret);
}

// The types a parameter mask admits, in type-bit order, as a parameter error names them ("integer|float").
// Squirrel 3.1 names only the first sixteen type bits: a weak reference is left out.
static std::string sq_masknames(SQInteger mask) {
    static const SQObjectType kTypes[] = {OT_NULL,     OT_INTEGER,       OT_FLOAT,     OT_BOOL,        OT_STRING,
                                          OT_TABLE,    OT_ARRAY,         OT_USERDATA,  OT_CLOSURE,     OT_NATIVECLOSURE,
                                          OT_GENERATOR, OT_USERPOINTER,  OT_THREAD,    OT_FUNCPROTO,   OT_CLASS,
                                          OT_INSTANCE};
    std::string names;
    for (SQObjectType t : kTypes) {
        if (!(mask & _RAW_TYPE(t))) continue;
        if (!names.empty()) names += '|';
        names += sq_typename(t);
    }
    return names;
}

void SQVM::callnative(SQInteger base, SQInteger nargs, SQNativeClosure *nc, SQInteger target, bool) {
    const SQObjectPtr *args = stack.data() + base;
    SQObject direct;
    if (calldirect(nc, args, nargs, direct)) {
        SQObjectPtr ret(direct); // counted before the arguments it may be are released
        settop(target);
        stack[(size_t)top++] = std::move(ret);
        return;
    }
    if (!sq_paramsfit(nc, args, nargs)) {
        if (!sq_countfits(nc, nargs)) raise("wrong number of parameters");
        for (size_t i = 0, n = std::min(nc->typecheck.size(), (size_t)nargs); i < n; i++)
            if (!sq_typematches(nc->typecheck[i], args[i]._type))
                raise("parameter %d has an invalid type '%s' ; expected: '%s'", (int)i,
                      sq_typename(args[i]._type).c_str(), sq_masknames(nc->typecheck[i]).c_str());
    }
    if (nativedepth >= nativelimit) raise("Native stack overflow");
    if ((SQInteger)frames.size() >= framelimit) raise("stack overflow");
    reserve((SQInteger)nc->outers.size() + 20);
    for (SQObjectPtr &o : nc->outers) push(o);
    if (nc->env._type == OT_WEAKREF) stack[(size_t)base] = nc->env._unVal.pWeakRef->obj;
    frames.emplace_back();
    SQCallInfo &ci = frames.back();
    ci.closure = SQObjectPtr(nc);
    ci.base = base;
    ci.target = target;
    ci.ntraps = (SQInteger)traps.size();
    if (budget >= 0)
        for (SQInteger i = 0; i < nargs; i++) charge(sq_worksize(stack[(size_t)(base + i)]));
    nativedepth++;
    SQInteger r;
    try {
        r = nc->fn(this);
    } catch (SQException &) {
        nativedepth--;
        frames.pop_back();
        throw;
    }
    nativedepth--;
    if (suspendrequest) {
        // the thread suspends here: the frame stays until wakeup delivers the result
        frames.pop_back();
        suspendtarget = target;
        return;
    }
    if (r < 0) {
        SQException e{lasterror};
        frames.pop_back();
        settop(target);
        throw e;
    }
    SQObjectPtr ret;
    if (r > 0 && top > base) ret = std::move(stack[(size_t)top - 1]);
    frames.pop_back();
    settop(target);
    if (budget >= 0) {
        charge(sq_worksize(ret));
        if (budget == 0) stop(); // a native's work spent what was left
    }
    stack[(size_t)top++] = std::move(ret); // settop left room: the slot is the callee's
}

void SQVM::enterclosure(SQInteger base, SQInteger nargs, SQClosure *c, SQInteger target, bool, bool root) {
    spend();
    SQFunctionProto *p = c->fp();
    SQInteger nparams = p->nparams;
    if (nargs != nparams) {
        if (nargs < nparams) {
            SQInteger missing = nparams - nargs;
            if (missing > p->ndefaults) raise("wrong number of parameters");
            for (SQInteger i = p->ndefaults - missing; i < p->ndefaults; i++) push(c->defaults()[i]);
        } else if (!p->varargs) {
            raise("wrong number of parameters");
        }
    }
    if (p->varargs) {
        SQArray *va = new (ss) SQArray(ss, 0);
        SQObjectPtr vo(va);
        for (SQInteger i = base + nparams; i < top; i++) va->values.push_back(stack[(size_t)i]);
        settop(base + nparams);
        push(vo);
    }
    if ((SQInteger)frames.size() >= framelimit) raise("stack overflow");
    reserve(p->stacksize + 8);
    if (c->env._type == OT_WEAKREF) stack[(size_t)base] = c->env._unVal.pWeakRef->obj;
    if (p->generator) {
        SQGenerator *g = new SQGenerator(ss, c);
        SQObjectPtr go(g);
        for (SQInteger i = base; i < top; i++) g->stack.push_back(stack[(size_t)i]);
        settop(target);
        push(go);
        if (root) return;
        return;
    }
    frames.emplace_back();
    SQCallInfo &ci = frames.back();
    ci.closure = SQObjectPtr(c);
    ci.pc = p->code.data();
    ci.base = base;
    ci.target = target;
    ci.ntraps = (SQInteger)traps.size();
    ci.root = root;
    if (hooked()) hook('c', p->lines.empty() ? p->firstline : p->lines.front().line); // where its body starts
}

// A script calling a class whose constructor is a plain script function: the instance takes the
// callee's slot and the constructor's frame is pushed to run in the caller's loop (so it may suspend
// the thread); false for anything else.
bool SQVM::enterconstructor(SQInteger base, SQInteger nargs) {
    const SQObjectPtr &fn = stack[(size_t)base - 1];
    if (fn._type != OT_CLASS) return false;
    SQClass *c = fn._unVal.pClass;
    if (c->constructor._type != OT_CLOSURE || c->constructor._unVal.pClosure->fp()->generator) return false;
    SQObjectPtr ctor = c->constructor;
    SQObjectPtr inst(SQInstance::make(ss, c));
    stack[(size_t)base - 1] = inst;
    stack[(size_t)base] = inst;
    size_t depth = frames.size();
    enterclosure(base, nargs, ctor._unVal.pClosure, base - 1, false, false);
    if (frames.size() > depth) frames.back().wantresult = false;
    return true;
}

void SQVM::call(SQInteger base, SQInteger nargs, bool wantresult, bool inlined) {
    // functions are called straight from their slot: the callee's frame holds them from its start
    const SQObjectPtr &callee = stack[(size_t)base - 1];
    if (callee._type == OT_CLOSURE) {
        size_t depth = frames.size();
        enterclosure(base, nargs, callee._unVal.pClosure, base - 1, wantresult, true);
        if (frames.size() > depth) execute((SQInteger)frames.size() - 1, inlined);
        return;
    }
    if (callee._type == OT_NATIVECLOSURE) {
        callnative(base, nargs, callee._unVal.pNativeClosure, base - 1, wantresult);
        return;
    }
    SQObjectPtr fn = callee;
    switch (fn._type) {
    case OT_CLASS: {
        SQClass *c = fn._unVal.pClass;
        SQObjectPtr inst(SQInstance::make(ss, c));
        if (c->constructor._type != OT_NULL) {
            stack[(size_t)base] = inst;
            stack[(size_t)base - 1] = c->constructor;
            call(base, nargs, true, inlined);
        }
        settop(base - 1);
        push(inst);
        return;
    }
    case OT_TABLE:
    case OT_INSTANCE:
    case OT_USERDATA: {
        SQObjectPtr mm;
        if (metamethod(fn, MT_CALL, mm)) {
            // _call receives the original 'this' as its first argument
            reserve(2);
            stack.insert(stack.begin() + base, SQObjectPtr(fn));
            stack.pop_back();
            top++;
            stack[(size_t)base - 1] = mm;
            bool saved = raiseerror;
            raiseerror = false; // a metamethod's errors are its caller's to report
            try {
                call(base, nargs + 1, wantresult);
            } catch (...) {
                raiseerror = saved;
                throw;
            }
            raiseerror = saved;
            return;
        }
        break;
    }
    default: break;
    }
    raise("attempt to call '%s'", sq_typename(fn._type).c_str());
}

// ---------------------------------------------------------------- outers

SQOuter::~SQOuter() {
    if (!owner) return;
    SQOuter **pp = &owner->openouters;
    while (*pp && *pp != this) pp = &(*pp)->nextopen;
    if (*pp) *pp = nextopen;
}

SQOuter *SQVM::findouter(SQInteger slot) {
    SQOuter **pp = &openouters;
    while (*pp && (*pp)->slot > slot) pp = &(*pp)->nextopen;
    if (*pp && (*pp)->slot == slot) return *pp;
    SQOuter *o = new SQOuter(ss);
    o->owner = this;
    o->slot = slot;
    o->nextopen = *pp;
    *pp = o;
    return o;
}

void SQVM::closeouters(SQInteger fromslot) {
    while (openouters && openouters->slot >= fromslot) {
        SQOuter *o = openouters;
        o->value = stack[(size_t)o->slot];
        o->owner = nullptr;
        openouters = o->nextopen;
        o->nextopen = nullptr;
    }
}

// ---------------------------------------------------------------- iteration

bool SQVM::foreachstep(SQObjectPtr &container, SQObjectPtr &iter, SQObjectPtr &key, SQObjectPtr &val) {
    switch (container._type) {
    case OT_TABLE: {
        SQInteger pos = iter._type == OT_INTEGER ? iter._unVal.nInteger : 0;
        SQInteger n = container._unVal.pTable->next(pos, key, val);
        if (n < 0) return false;
        iter = SQObjectPtr(n);
        return true;
    }
    case OT_ARRAY: {
        SQInteger pos = iter._type == OT_INTEGER ? iter._unVal.nInteger : 0;
        SQValueArray &a = container._unVal.pArray->values;
        if (pos >= (SQInteger)a.size()) return false;
        key = SQObjectPtr(pos);
        val = a[(size_t)pos];
        iter = SQObjectPtr(pos + 1);
        return true;
    }
    case OT_STRING: {
        SQInteger pos = iter._type == OT_INTEGER ? iter._unVal.nInteger : 0;
        SQString *s = container._unVal.pString;
        if (pos >= s->len) return false;
        key = SQObjectPtr(pos);
        val = SQObjectPtr((SQInteger)(signed char)s->val[pos]);
        iter = SQObjectPtr(pos + 1);
        return true;
    }
    case OT_CLASS: {
        SQInteger pos = iter._type == OT_INTEGER ? iter._unVal.nInteger : 0;
        SQObjectPtr h;
        SQInteger n = container._unVal.pClass->memtab()->next(pos, key, h);
        if (n < 0) return false;
        container._unVal.pClass->get(key, val);
        iter = SQObjectPtr(n);
        return true;
    }
    case OT_GENERATOR: {
        SQGenerator *g = container._unVal.pGenerator;
        if (g->state == SQGEN_DEAD) return false;
        SQObjectPtr v = resumegenerator(g);
        if (g->state == SQGEN_DEAD) return false;
        key = iter; // the loop set the iterator to this pass's index
        val = v;
        return true;
    }
    case OT_INSTANCE:
    case OT_USERDATA: {
        SQObjectPtr fn;
        if (!metamethod(container, MT_NEXTI, fn)) {
            if (container._type == OT_INSTANCE) raise("_nexti failed");
            break;
        }
        SQObjectPtr next = callvalue(fn, container, &iter, 1);
        if (next._type == OT_NULL) return false;
        iter = next;
        key = next;
        bool found;
        try {
            found = get(container, next, val, false, false);
        } catch (SQException &e) {
            if (e.stop) throw;
            found = false;
        }
        if (!found) raise("_nexti returned an invalid idx");
        return true;
    }
    default: break;
    }
    raise("cannot iterate %s", sq_typename(container._type).c_str());
}

// foreach reads weak references stored in containers as their targets, like any other read.
bool SQVM::foreachnext(SQObjectPtr &container, SQObjectPtr &iter, SQObjectPtr &key, SQObjectPtr &val) {
    if (!foreachstep(container, iter, key, val)) return false;
    if (val._type == OT_WEAKREF) val = SQObjectPtr(val._unVal.pWeakRef->obj);
    return true;
}

// One pass of a foreach over anything but a running generator: the loop's iterator, key and value are
// the three slots after the container at stack[s]; false when the loop is done.
bool SQVM::foreachslots(SQInteger s) {
    SQObjectPtr container = stack[(size_t)s], iter = stack[(size_t)s + 1], k, v;
    bool more;
    try {
        more = foreachnext(container, iter, k, v);
    } catch (SQException &) {
        // an index _nexti gave that the instance cannot read shows in the loop's key and iterator
        if (k._type != OT_NULL) {
            stack[(size_t)s + 1] = iter;
            stack[(size_t)s + 2] = k;
        }
        throw;
    }
    if (!more) return false;
    stack[(size_t)s + 1] = std::move(iter);
    stack[(size_t)s + 2] = std::move(k);
    stack[(size_t)s + 3] = std::move(v);
    return true;
}

// Pushes the frame of the generator held at the stack top; its yield or return replaces that slot.
void SQVM::entergenerator(SQGenerator *g, bool root) {
    if (g->state == SQGEN_DEAD) raise("resuming dead generator");
    if (g->state == SQGEN_RUNNING) raise("resuming active generator");
    if ((SQInteger)frames.size() >= framelimit) raise("stack overflow");
    SQInteger base = top;
    reserve((SQInteger)g->stack.size() + 2);
    for (SQObjectPtr &o : g->stack) push(o);
    g->stack.clear();
    SQClosure *c = g->closure._unVal.pClosure;
    reserve(c->fp()->stacksize + 8);
    SQCallInfo ci;
    ci.closure = g->closure;
    ci.pc = c->fp()->code.data() + g->pc;
    ci.base = base;
    ci.target = base - 1;
    ci.ntraps = (SQInteger)traps.size();
    ci.gen = g;
    ci.root = root;
    for (size_t i = 0; i + 1 < g->traps.size(); i += 2)
        traps.push_back(SQTrap{c->fp()->code.data() + g->traps[i], base + g->traps[i + 1], (SQInteger)frames.size()});
    g->traps.clear();
    frames.push_back(std::move(ci));
    g->state = SQGEN_RUNNING;
}

// Resumes a generator for native code (the API's resume and iteration) in a nested execute().
SQObjectPtr SQVM::resumegenerator(SQGenerator *g) {
    push(SQObjectPtr(g));
    try {
        entergenerator(g, true);
    } catch (...) {
        pop();
        throw;
    }
    execute((SQInteger)frames.size() - 1, true); // the generator runs as part of its caller
    SQObjectPtr r = stack[(size_t)top - 1];
    pop();
    return r;
}

// Calls the script debug hook with a line event when execution reaches a new line.
void SQVM::linehook(const SQInstruction *ip) {
    SQCallInfo &ci = frames.back();
    SQFunctionProto *p = ci.closure._unVal.pClosure->fp();
    if (!p->lineevents) return;
    SQInteger pc = ip - p->code.data();
    bool linestart = false;
    for (const SQLineInfo &l : p->lines)
        if (l.pc == pc) linestart = true;
    if (linestart) hook('l', p->lineof(pc));
}

void SQVM::hook(SQInteger type, SQInteger line) {
    if (inhook) return; // the hook's own calls and lines are not reported
    SQFunctionProto *p = frames.back().closure._unVal.pClosure->fp();
    inhook = true;
    try {
        if (nativehook) {
            nativehook(this, type, p->source._type == OT_STRING ? p->source._unVal.pString->val : nullptr, line,
                       p->name._type == OT_STRING ? p->name._unVal.pString->val : nullptr);
        } else {
            SQObjectPtr fn = debughook;
            SQObjectPtr args[4] = {SQObjectPtr(type), p->source, SQObjectPtr(line), p->name};
            callvalue(fn, roottable, args, 4);
        }
    } catch (...) {
        inhook = false;
        throw;
    }
    inhook = false;
}

// ---------------------------------------------------------------- interpreter

namespace {
// Leaves the frame on top of the stack: closes its captured locals and drops its traps.
void sq_leaveframe(SQVM *v, SQCallInfo &ci) {
    v->closeouters(ci.base);
    while ((SQInteger)v->traps.size() > ci.ntraps) v->traps.pop_back();
}
} // namespace

void SQVM::execute(SQInteger rootframe, bool inlined) {
    if (nativedepth >= nativelimit) {
        // unwind the frame that was pushed for us before failing
        SQCallInfo &ci = frames.back();
        sq_leaveframe(this, ci);
        SQInteger t = ci.target;
        frames.pop_back();
        settop(t);
        raise("Native stack overflow");
    }
    nativedepth++;
    SQInteger savedroot = execroot;
    bool savedraise = execraise;
    if (!inlined) {
        execroot = rootframe;
        execraise = raiseerror;
    }
    for (;;) {
        try {
            try {
                run(rootframe);
                execroot = savedroot;
                execraise = savedraise;
                return;
            } catch (std::bad_alloc &) {
                raise("out of memory");
            } catch (std::length_error &) {
                raise("out of memory");
            }
        } catch (SQException &e) {
            if (!unwind(e, rootframe)) {
                execroot = savedroot;
                execraise = savedraise;
                throw;
            }
        }
    }
}

// Unwinds to the innermost try block of this execute() call: true if one caught the error.
bool SQVM::unwind(SQException &e, SQInteger rootframe) {
    // a script out of budget stops, whatever error is on its way (it may have come through a native)
    if (budget == 0 && !e.stop) e = SQException{ss->strobj("instruction limit reached"), true};
    bool handled = !traps.empty() && traps.back().frame >= rootframe && !e.stop;
    // each execution level an error leaves uncaught reports it once, with its frames still there
    bool levelcatches = !traps.empty() && traps.back().frame >= execroot && !e.stop;
    if ((execraise && !levelcatches && e.reportedat != execroot) || ss->notifyall) {
        e.reportedat = execroot;
        errornotified = true;
        lasterror = e.value;
        callerrorhandler(e.value);
    }
    if (!handled) {
        while ((SQInteger)frames.size() > rootframe) {
            SQCallInfo &ci = frames.back();
            if (ci.gen) ci.gen->state = SQGEN_DEAD;
            sq_leaveframe(this, ci);
            SQInteger t = ci.target;
            frames.pop_back();
            settop(t);
        }
        nativedepth--;
        return false;
    }
    errornotified = false;
    if (budget > 0) budget--;
    SQTrap trap = traps.back();
    traps.pop_back();
    while ((SQInteger)frames.size() - 1 > trap.frame) {
        SQCallInfo &ci = frames.back();
        if (ci.gen) ci.gen->state = SQGEN_DEAD;
        sq_leaveframe(this, ci);
        frames.pop_back();
    }
    closeouters(trap.sp);
    settop(trap.sp);
    push(e.value);
    frames.back().pc = trap.handler;
    return true;
}

// The interpreter loop; returns when the root frame returns or the thread suspends.
// A comparison of two numbers of one type into a bool; false for any other operator.
template <class T> static inline __attribute__((always_inline)) bool fastcompare(int op, T x, T y, SQObject &r) {
    r._type = OT_BOOL;
    switch (op) {
    case OP_EQ: r._unVal.raw = x == y; return true;
    case OP_NE: r._unVal.raw = x != y; return true;
    case OP_LT: r._unVal.raw = x < y; return true;
    case OP_LE: r._unVal.raw = x <= y; return true;
    case OP_GT: r._unVal.raw = x > y; return true;
    case OP_GE: r._unVal.raw = x >= y; return true;
    }
    return false;
}

// Integer and float operands of a binary operator; false leaves the rest (strings, metamethods,
// errors, mixed equality) to binopslow.
static inline __attribute__((always_inline)) bool fastbinop(int op, const SQObject &a, const SQObject &b,
                                                            SQObject &r) {
    if (a._type == OT_INTEGER && b._type == OT_INTEGER) {
        SQInteger x = a._unVal.nInteger, y = b._unVal.nInteger;
        uint64_t ux = (uint64_t)x, uy = (uint64_t)y;
        r._type = OT_INTEGER;
        switch (op) {
        case OP_ADD: r._unVal.nInteger = (SQInteger)(ux + uy); return true;
        case OP_SUB: r._unVal.nInteger = (SQInteger)(ux - uy); return true;
        case OP_MUL: r._unVal.nInteger = (SQInteger)(ux * uy); return true;
        case OP_DIV:
            if (y == 0 || y == -1) return false;
            r._unVal.nInteger = x / y;
            return true;
        case OP_MOD:
            if (y == 0 || y == -1) return false;
            r._unVal.nInteger = x % y;
            return true;
        case OP_BAND: r._unVal.nInteger = x & y; return true;
        case OP_BOR: r._unVal.nInteger = x | y; return true;
        case OP_BXOR: r._unVal.nInteger = x ^ y; return true;
        case OP_SHL: r._unVal.nInteger = (SQInteger)(ux << (y & 63)); return true;
        case OP_SHR: r._unVal.nInteger = x >> (y & 63); return true;
        case OP_USHR: r._unVal.nInteger = (SQInteger)(ux >> (y & 63)); return true;
        case OP_CMP3: r._unVal.nInteger = x < y ? -1 : x > y ? 1 : 0; return true;
        }
        return fastcompare(op, x, y, r);
    }
    if (!((a._type & SQOBJECT_NUMERIC) && (b._type & SQOBJECT_NUMERIC))) return false;
    if ((op == OP_EQ || op == OP_NE) && a._type != b._type) return false;
    SQFloat x = sq_tofloat(a), y = sq_tofloat(b);
    r._unVal.raw = 0;
    r._type = OT_FLOAT;
    switch (op) {
    case OP_ADD: r._unVal.fFloat = x + y; return true;
    case OP_SUB: r._unVal.fFloat = x - y; return true;
    case OP_MUL: r._unVal.fFloat = x * y; return true;
    case OP_DIV: r._unVal.fFloat = x / y; return true;
    }
    if (x != x || y != y || (x == 0 && y == 0)) return false; // NaN and signed zeros: see compare()
    return fastcompare(op, x, y, r);
}

// The slot of an instance member named by an instruction's literal. The instruction's cache keeps
// the handle found last time, good while the class is the same: a class with instances never
// adds or moves a member.
static inline SQMemberCache &membercache(SQClosure *cl, const SQInstruction *ip) {
    SQFunctionProto *p = cl->fp();
    if (p->membercache.empty()) p->membercache.resize(p->code.size());
    return p->membercache[(size_t)(ip - 1 - p->code.data())];
}

static SQ_HOT SQObjectPtr *instancemember(SQClosure *cl, const SQInstruction *ip, SQInstance *inst,
                                          const SQObject &key) {
    SQClass *k = inst->klass();
    if (!k) return nullptr;
    SQMemberCache &c = membercache(cl, ip);
    if (c.serial != k->serial) {
        SQTable::Node *n = k->memtab()->find(key);
        if (!n) return nullptr;
        c.serial = k->serial;
        c.handle = n->val._unVal.nInteger;
    }
    return (c.handle & 1) ? &inst->values()[c.handle >> 1] : &k->classvals[(size_t)(c.handle >> 1)].val;
}

// A table slot named by an instruction's literal. The cache keeps the node's position: keys are
// unique in a table, so a node there holding the key is the key's node, whatever table this is now.
static SQ_HOT SQTable::Node *tableslot(SQClosure *cl, const SQInstruction *ip, SQTable *t, const SQObject &key) {
    SQMemberCache &c = membercache(cl, ip);
    if ((size_t)c.handle < t->nodes.size() && sq_rawequal(t->nodes[(size_t)c.handle].key, key))
        return &t->nodes[(size_t)c.handle];
    SQTable::Node *n = t->find(key);
    if (n) {
        c.serial = 0; // no class: the same instruction may read instance members too
        c.handle = n - t->nodes.begin();
    }
    return n;
}

// The default delegate a method name of a value of type t is read from, when nothing else is asked first
// (these types have no members or _get of their own, and a name is no index); else null.
SQ_HOT SQTable *SQVM::plaindelegate(SQObjectType t, const SQObject &key) const {
    if (key._type != OT_STRING) return nullptr;
    SQDelegateKind k;
    switch (t) {
    case OT_INTEGER:
    case OT_FLOAT:
    case OT_BOOL: k = DL_NUMBER; break;
    case OT_STRING: k = DL_STRING; break;
    case OT_ARRAY: k = DL_ARRAY; break;
    case OT_CLOSURE:
    case OT_NATIVECLOSURE: k = DL_CLOSURE; break;
    default: return nullptr;
    }
    return ss->delegates[k]._type == OT_TABLE ? ss->delegates[k]._unVal.pTable : nullptr;
}

SQObjectPtr SQVM::binopslow(int op, const SQObject &a, const SQObject &b) {
    switch (op) {
    case OP_ADD:
    case OP_SUB:
    case OP_MUL:
    case OP_DIV:
    case OP_MOD: return arith(op, a, b);
    case OP_EQ: return sq_bool(equal(a, b));
    case OP_NE: return sq_bool(!equal(a, b));
    case OP_CMP3: return SQObjectPtr(compare(a, b));
    case OP_LT: return sq_bool(compare(a, b) < 0);
    case OP_LE: return sq_bool(compare(a, b) <= 0);
    case OP_GT: return sq_bool(compare(a, b) > 0);
    case OP_GE: return sq_bool(compare(a, b) >= 0);
    default:
        raise("bitwise op between '%s' and '%s'", sq_typename(a._type).c_str(), sq_typename(b._type).c_str());
    }
}

// The loop keeps the stack array, its top and the frame base in locals. SYNC stores the top and the
// pc back before anything that may run other code, push on the stack or raise (metamethods, calls,
// errors); RELOAD fetches them after, since a call may have grown (moved) the stack. Frames reserve
// their verified stack size on entry, so pushes inside a frame need no bounds check, and slots above
// the top are always null. A threaded jump (NEXT) out of a block skips its destructors, so blocks
// holding object handles end before their NEXT, or leave early by the plain 'goto dispatch'.
void SQVM::run(SQInteger rootframe) {
    (void)rootframe;
    if (pendingthrow) {
        pendingthrow = false;
        SQObjectPtr e = std::move(pendingerror);
        raiseobj(e);
    }
    static const void *const kDispatch[] = {
#define SQ_OPLABEL(name, effect) &&op_##name,
        SQ_OPCODES(SQ_OPLABEL)
#undef SQ_OPLABEL
    };
    // While a debug hook listens every instruction first goes to op_HOOK.
    static const void *const kHookDispatch[] = {
#define SQ_OPHOOK(name, effect) &&op_HOOK,
        SQ_OPCODES(SQ_OPHOOK)
#undef SQ_OPHOOK
    };
    const void *const *handlers;
    SQCallInfo *ci;
    SQClosure *cl;
    const SQInstruction *ip;
    SQInteger base;
    const SQObjectPtr *K;
    SQObjectPtr *stk, *sp, *bp;
    bool hooking;
    const SQInstruction *cur; // the instruction running: its operands are read where they are used
    // An operator fused with its operands' loads goes straight to its own code below when both are
    // integers: ix op iy into TOP(1), then into local ist-1 when ist is set.
    static const void *const kIntOps[] = {&&int_ADD,  &&int_SUB, &&int_MUL, &&int_DIV, &&int_MOD, &&int_BAND,
                                          &&int_BOR,  &&int_BXOR, &&int_SHL, &&int_SHR, &&int_USHR, &&int_EQ,
                                          &&int_NE,   &&int_LT,  &&int_LE,  &&int_GT,  &&int_GE,   &&int_CMP3};
    static_assert(sizeof kIntOps / sizeof *kIntOps == OP_CMP3 - OP_ADD + 1, "one entry per binary operator");
    // Set before every jump to kIntOps, which GCC cannot follow through computed gotos. Initialising
    // them here instead changes its register allocation for the whole loop (float code ran twice as long).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    SQInteger ix, iy, ist;
#define SYNC() (top = sp - stk, ci->pc = ip)
#define RELOAD()                                                                                                  \
    (stk = stack.data(), sp = stk + top, bp = stk + base, hooking = hooked(),                                     \
     handlers = hooking ? kHookDispatch : kDispatch)
#define REFRESH()                                                                                                 \
    (ci = &frames.back(), cl = ci->closure._unVal.pClosure, ip = ci->pc, base = ci->base,                         \
     K = cl->fp()->literals.data(), RELOAD())
#define PROTECT(x)                                                                                                \
    do {                                                                                                          \
        SYNC();                                                                                                   \
        x;                                                                                                        \
        RELOAD();                                                                                                 \
    } while (0)
#define STK(i) bp[i]
#define TOP(n) sp[-(n)]
#define PUSH(v) (*sp++ = (v))
#define POP() ((--sp)->null())
#define NEXT()                                                                                                    \
    do {                                                                                                          \
        cur = ip++;                                                                                               \
        goto *handlers[cur->op];                                                                                  \
    } while (0)
// Reads a member as a script sees it: a weak reference reads as its target.
#define GETMEMBER(d, m) ((d) = sq_stored(m))
#define SPEND()                                                                                                   \
    do {                                                                                                          \
        if (budget >= 0) PROTECT(spend());                                                                        \
    } while (0)
// Jumps by the relative offset of the instruction at ip; budgeted when it goes backwards.
#define JUMP(off)                                                                                                 \
    do {                                                                                                          \
        SQInteger o_ = (off);                                                                                     \
        if (o_ < 0) SPEND();                                                                                      \
        ip += o_;                                                                                                 \
    } while (0)
// Stores a fast result r over the slot d; a comparison followed by a conditional jump branches at
// once instead, dropping the top npop slots (d among them).
#define FINISH(d, npop)                                                                                           \
    do {                                                                                                          \
        if (r._type == OT_BOOL && (ip->op == OP_JZ || ip->op == OP_JNZ)) {                                        \
            bool jump_ = (r._unVal.raw != 0) == (ip->op == OP_JNZ);                                               \
            (d)._type = OT_NULL;                                                                                  \
            sp -= (npop);                                                                                         \
            ip++;                                                                                                 \
            if (jump_) JUMP(ip[-1].arg);                                                                          \
        } else {                                                                                                  \
            (d)._type = r._type;                                                                                  \
            (d)._unVal = r._unVal;                                                                                \
        }                                                                                                         \
    } while (0)
// x op y into the slot d (a pushed slot when npop is 1, else the left operand's).
#define ARITH(op, x, y, d, npop)                                                                                  \
    do {                                                                                                          \
        SQObject r;                                                                                               \
        if (fastbinop((op), (x), (y), r)) {                                                                       \
            FINISH(d, npop);                                                                                      \
        } else {                                                                                                  \
            SQObjectPtr xv = (x), yv = (y), rv;                                                                   \
            SQInteger at = &(d) - stk;                                                                            \
            PROTECT(rv = binopslow((op), xv, yv));                                                                \
            stk[at] = std::move(rv);                                                                              \
        }                                                                                                         \
    } while (0)
// The operands' slots: the result replaces the left one, the right one is dropped (both when a
// comparison branches at once; its right operand is then a number, with no reference to drop).
#define BINARY(name)                                                                                              \
    do {                                                                                                          \
        if (TOP(2)._type == OT_INTEGER && TOP(1)._type == OT_INTEGER) {                                           \
            ix = TOP(2)._unVal.nInteger;                                                                          \
            iy = TOP(1)._unVal.nInteger;                                                                          \
            ist = cur->b;                                                                                         \
            (--sp)->_type = OT_NULL;                                                                              \
            goto int_##name;                                                                                      \
        }                                                                                                         \
        SQInteger rhs_ = sp - 1 - stk;                                                                            \
        ARITH(OP_##name, TOP(2), TOP(1), TOP(2), 2);                                                              \
        if (sp - stk - 1 == rhs_) POP();                                                                          \
        else stk[rhs_]._type = OT_NULL;                                                                           \
        STORED();                                                                                                 \
    } while (0)
// Both operands integers (the operator is the instruction's a): on to kIntOps.
#define INTOPERANDS(x, y, st)                                                                                     \
    do {                                                                                                          \
        if ((x)._type == OT_INTEGER && (y)._type == OT_INTEGER) {                                                 \
            ix = (x)._unVal.nInteger;                                                                             \
            iy = (y)._unVal.nInteger;                                                                             \
            ist = (st);                                                                                           \
            goto *kIntOps[cur->a - OP_ADD];                                                                       \
        }                                                                                                         \
    } while (0)
#define INTDONE()                                                                                                 \
    do {                                                                                                          \
        if (ist) {                                                                                                \
            STK(ist - 1) = std::move(TOP(1));                                                                     \
            sp--;                                                                                                 \
        }                                                                                                         \
        NEXT();                                                                                                   \
    } while (0)
#define INTRESULT(v)                                                                                              \
    do {                                                                                                          \
        TOP(1)._type = OT_INTEGER;                                                                                \
        TOP(1)._unVal.nInteger = (v);                                                                             \
        INTDONE();                                                                                                \
    } while (0)
// A comparison followed by a conditional jump branches at once (as FINISH does).
#define INTCOMPARE(c)                                                                                             \
    do {                                                                                                          \
        bool c_ = (c);                                                                                            \
        if (ip->op == OP_JZ || ip->op == OP_JNZ) {                                                                \
            TOP(1)._type = OT_NULL;                                                                               \
            sp--;                                                                                                 \
            ip++;                                                                                                 \
            if (c_ == (ip[-1].op == OP_JNZ)) JUMP(ip[-1].arg);                                                    \
            NEXT();                                                                                               \
        }                                                                                                         \
        TOP(1)._type = OT_BOOL;                                                                                   \
        TOP(1)._unVal.raw = c_;                                                                                   \
        INTDONE();                                                                                                \
    } while (0)
// obj key v -> v after an assignment to a field, or nothing when it is a statement (b).
#define ASSIGNED()                                                                                                \
    do {                                                                                                          \
        if (cur->b) {                                                                                             \
            POP();                                                                                                \
            POP();                                                                                                \
            POP();                                                                                                \
        } else {                                                                                                  \
            TOP(3) = std::move(TOP(1));                                                                           \
            sp--;                                                                                                 \
            POP();                                                                                                \
        }                                                                                                         \
    } while (0)
// A result the instruction stores in a local (see sq_storesinlocal) leaves the stack.
#define STORED()                                                                                                  \
    do {                                                                                                          \
        if (cur->b) {                                                                                               \
            STK(cur->b - 1) = std::move(TOP(1));                                                                    \
            sp--;                                                                                                 \
        }                                                                                                         \
    } while (0)

    REFRESH();
dispatch:
    NEXT();
op_HOOK: // the hook hears the instruction's line before it runs
    ip--;
    PROTECT(linehook(ip));
    cur = ip++;
    goto *kDispatch[cur->op];

op_LOADNULL:
    (sp++)->null();
    NEXT();
op_LOADTRUE:
    *sp++ = sq_bool(true);
    NEXT();
op_LOADFALSE:
    *sp++ = sq_bool(false);
    NEXT();
op_LOADINT:
    sp->null();
    sp->_type = OT_INTEGER;
    sp->_unVal.nInteger = cur->arg;
    sp++;
    NEXT();
// The commonest pushes fill the null slot above the top (nothing to release). Only these: with every
// push filling, GCC keeps one register fewer across the whole loop (integer loops ran 5% more instructions).
op_LOADK:
    (sp++)->fill(K[cur->arg]);
    NEXT();
op_LOADROOT:
    PUSH(SQObjectPtr(rootof(cl)));
    NEXT();
op_LOADBASE:
    if (SQClass *b = cl->base.get()) PUSH(SQObjectPtr(b));
    else (sp++)->null();
    NEXT();
op_GETLOCAL:
    (sp++)->fill(STK(cur->arg));
    NEXT();
op_STORELOCAL:
    STK(cur->arg) = std::move(TOP(1));
    sp--;
    NEXT();
op_SETLOCAL:
    STK(cur->arg) = TOP(1);
    NEXT();
op_GETOUTER:
    PUSH(cl->outers()[cur->arg]._unVal.pOuter->ref());
    NEXT();
op_SETOUTER:
    cl->outers()[cur->arg]._unVal.pOuter->ref() = TOP(1);
    NEXT();
op_POP:
    POP();
    NEXT();
op_DUP:
    *sp = sp[-1];
    sp++;
    NEXT();
op_DUP2:
    sp[0] = sp[-2];
    sp[1] = sp[-1];
    sp += 2;
    NEXT();
op_GETK:
    if (TOP(1)._type == OT_INSTANCE) {
        if (SQObjectPtr *m = instancemember(cl, ip, TOP(1)._unVal.pInstance, K[cur->arg])) {
            GETMEMBER(TOP(1), *m);
            NEXT();
        }
    }
    {
        SQObjectPtr r, obj = std::move(TOP(1));
        PROTECT(get(obj, K[cur->arg], r, false));
        TOP(1) = std::move(r);
    }
    NEXT();
op_GET:
    // a key the table holds, or an index inside the array: the value as get() would give it
    if (TOP(2)._type == OT_TABLE) {
        if (SQTable::Node *n = TOP(2)._unVal.pTable->find(TOP(1))) {
            GETMEMBER(TOP(2), n->val);
            POP();
            NEXT();
        }
    } else if (TOP(2)._type == OT_ARRAY && TOP(1)._type == OT_INTEGER) {
        SQValueArray &a = TOP(2)._unVal.pArray->values;
        if ((uint64_t)TOP(1)._unVal.nInteger < a.size()) {
            GETMEMBER(TOP(2), a[(size_t)TOP(1)._unVal.nInteger]);
            POP();
            NEXT();
        }
    }
    {
        // the slots hold obj and key across the call (it runs above the top), so no handles are taken
        SQObject obj = TOP(2), key = TOP(1);
        SQObjectPtr r;
        PROTECT(cur->a ? getvar(cl, obj, key, r) : (void)get(obj, key, r, false));
        POP();
        TOP(1) = std::move(r);
    }
    NEXT();
op_NEWSLOT:
    // a table without a delegate has no _newslot to consult
    if (TOP(3)._type == OT_TABLE && TOP(2)._type != OT_NULL && TOP(3)._unVal.pTable->delegate._type != OT_TABLE) {
        SYNC();
        TOP(3)._unVal.pTable->newslot(TOP(2), TOP(1));
        ASSIGNED();
        NEXT();
    }
    // fall through
op_SET: {
    SQObject v = TOP(1), obj = TOP(3), key = TOP(2); // held by their slots, as in GET
    if (cur->op == OP_SET) PROTECT(cur->a ? setvar(obj, key, v) : set(obj, key, v, false));
    else PROTECT(newslot(obj, key, v, cur->a != 0, false));
    ASSIGNED();
}
    NEXT();
op_DELETE: {
    SQObjectPtr r, obj = TOP(2), key = TOP(1);
    PROTECT(r = deleteslot(obj, key, false));
    POP();
    TOP(1) = std::move(r);
}
    NEXT();
op_GETVAR: {
    const SQObject &key = K[cur->arg];
    if (STK(0)._type == OT_INSTANCE) {
        if (SQObjectPtr *m = instancemember(cl, ip, STK(0)._unVal.pInstance, key)) {
            GETMEMBER(*sp, *m);
            sp++;
            NEXT(); // nothing to destroy yet: the threaded jump may leave the block
        }
    } else if (sq_rawequal(STK(0), roottable)) {
        if (SQTable::Node *n = tableslot(cl, ip, roottable._unVal.pTable, key)) {
            GETMEMBER(*sp, n->val);
            sp++;
            NEXT(); // nothing to destroy yet: the threaded jump may leave the block
        }
    }
    SQObjectPtr r, self = STK(0);
    PROTECT(getvar(cl, self, key, r));
    PUSH(r);
}
    NEXT();
op_SETVAR: {
    const SQObject &key = K[cur->arg];
    const SQObjectPtr &self = STK(0);
    // a member of this (instance field or table slot) takes the value directly
    if (self._type == OT_INSTANCE) {
        SQInstance *inst = self._unVal.pInstance;
        SQObjectPtr *m = instancemember(cl, ip, inst, key);
        if (m && m >= inst->values() && m < inst->values() + inst->nvalues) {
            *m = TOP(1);
            if (cur->b) POP();
            NEXT();
        }
    }
    if (self._type == OT_TABLE && self._unVal.pTable->set(key, TOP(1))) {
        if (cur->b) POP();
        NEXT();
    }
    SQObjectPtr v = TOP(1), selfv = self;
    SYNC();
    setvar(selfv, key, v);
    RELOAD();
}
    if (cur->b) POP();
    NEXT();
op_NEWSLOTL: {
    const SQObjectPtr &obj = STK(cur->a);
    const SQObject &key = K[cur->arg];
    if (obj._type == OT_TABLE && key._type != OT_NULL && obj._unVal.pTable->delegate._type != OT_TABLE) {
        SYNC();
        obj._unVal.pTable->newslot(key, STK(cur->b));
        NEXT();
    }
    // held across the call: a metamethod may assign the locals (through a closure's free variable)
    SQObjectPtr o = obj, v = STK(cur->b);
    PROTECT(newslot(o, key, v, false, false));
}
    NEXT();
op_SETL: {
    const SQObjectPtr &obj = STK(cur->a);
    if (obj._type == OT_TABLE && obj._unVal.pTable->set(K[cur->arg], STK(cur->b))) NEXT();
    SQObjectPtr o = obj, v = STK(cur->b);
    PROTECT(set(o, K[cur->arg], v, false));
}
    NEXT();
op_NEWSLOTVAR: {
    SQObjectPtr v = TOP(1), self = STK(0);
    PROTECT(newslot(self, K[cur->arg], v, false, false));
}
    if (cur->b) POP();
    NEXT();
op_ADD:
    BINARY(ADD);
    NEXT();
op_SUB:
    BINARY(SUB);
    NEXT();
op_MUL:
    BINARY(MUL);
    NEXT();
op_DIV:
    BINARY(DIV);
    NEXT();
op_MOD:
    BINARY(MOD);
    NEXT();
op_BAND:
    BINARY(BAND);
    NEXT();
op_BOR:
    BINARY(BOR);
    NEXT();
op_BXOR:
    BINARY(BXOR);
    NEXT();
op_SHL:
    BINARY(SHL);
    NEXT();
op_SHR:
    BINARY(SHR);
    NEXT();
op_USHR:
    BINARY(USHR);
    NEXT();
op_EQ:
    BINARY(EQ);
    NEXT();
op_NE:
    BINARY(NE);
    NEXT();
op_LT:
    BINARY(LT);
    NEXT();
op_LE:
    BINARY(LE);
    NEXT();
op_GT:
    BINARY(GT);
    NEXT();
op_GE:
    BINARY(GE);
    NEXT();
op_CMP3:
    BINARY(CMP3);
    NEXT();
op_ARITHI: {
    SQObject imm;
    imm._type = OT_INTEGER;
    imm._unVal.nInteger = cur->arg;
    INTOPERANDS(TOP(1), imm, cur->b);
    ARITH(cur->a, TOP(1), imm, TOP(1), 1);
    STORED();
}
    NEXT();
op_ARITHK:
    INTOPERANDS(TOP(1), K[cur->arg], cur->b);
    ARITH(cur->a, TOP(1), K[cur->arg], TOP(1), 1);
    STORED();
    NEXT();
op_ARITHL:
    INTOPERANDS(TOP(1), STK(cur->arg), cur->b);
    ARITH(cur->a, TOP(1), STK(cur->arg), TOP(1), 1);
    STORED();
    NEXT();
op_ARITHO:
    INTOPERANDS(TOP(1), cl->outers()[cur->arg]._unVal.pOuter->ref(), cur->b);
    ARITH(cur->a, TOP(1), cl->outers()[cur->arg]._unVal.pOuter->ref(), TOP(1), 1);
    STORED();
    NEXT();
op_ARITHLI: {
    SQObject imm;
    imm._type = OT_INTEGER;
    imm._unVal.nInteger = cur->arg;
    sp++;
    INTOPERANDS(STK(cur->b), imm, 0);
    ARITH(cur->a, STK(cur->b), imm, TOP(1), 1);
}
    NEXT();
op_ARITHLK:
    sp++;
    INTOPERANDS(STK(cur->b), K[cur->arg], 0);
    ARITH(cur->a, STK(cur->b), K[cur->arg], TOP(1), 1);
    NEXT();
op_ARITHLL:
    sp++;
    INTOPERANDS(STK(cur->b), STK(cur->arg), 0);
    ARITH(cur->a, STK(cur->b), STK(cur->arg), TOP(1), 1);
    NEXT();
int_ADD:
    INTRESULT((SQInteger)((uint64_t)ix + (uint64_t)iy));
int_SUB:
    INTRESULT((SQInteger)((uint64_t)ix - (uint64_t)iy));
int_MUL:
    INTRESULT((SQInteger)((uint64_t)ix * (uint64_t)iy));
int_DIV:
    if (iy == 0 || iy == -1) goto int_slow;
    INTRESULT(ix / iy);
int_MOD:
    if (iy == 0 || iy == -1) goto int_slow;
    INTRESULT(ix % iy);
int_BAND:
    INTRESULT(ix & iy);
int_BOR:
    INTRESULT(ix | iy);
int_BXOR:
    INTRESULT(ix ^ iy);
int_SHL:
    INTRESULT((SQInteger)((uint64_t)ix << (iy & 63)));
int_SHR:
    INTRESULT(ix >> (iy & 63));
int_USHR:
    INTRESULT((SQInteger)((uint64_t)ix >> (iy & 63)));
int_EQ:
    INTCOMPARE(ix == iy);
int_NE:
    INTCOMPARE(ix != iy);
int_LT:
    INTCOMPARE(ix < iy);
int_LE:
    INTCOMPARE(ix <= iy);
int_GT:
    INTCOMPARE(ix > iy);
int_GE:
    INTCOMPARE(ix >= iy);
int_CMP3:
    INTRESULT(ix < iy ? -1 : ix > iy ? 1 : 0);
int_slow: // division by zero or by -1: the errors and the edge case as arith() has them
    {
        SQObjectPtr xv(ix), yv(iy), rv;
        PROTECT(rv = binopslow(cur->op <= OP_CMP3 ? cur->op : cur->a, xv, yv));
        TOP(1) = std::move(rv);
    }
    INTDONE();
op_IN: {
    SQObjectPtr r, obj = TOP(1), key = TOP(2);
    bool found;
    PROTECT(found = get(obj, key, r, true, false));
    POP();
    TOP(1) = sq_bool(found);
}
    NEXT();
op_INSTANCEOF: {
    const SQObjectPtr &o = TOP(2), &c = TOP(1);
    if (c._type != OT_CLASS)
        PROTECT(raise("cannot apply instanceof between a %s and a %s", sq_typename(c._type).c_str(),
                      sq_typename(o._type).c_str()));
    bool r = o._type == OT_INSTANCE && o._unVal.pInstance->instanceof(c._unVal.pClass);
    POP();
    TOP(1) = sq_bool(r);
}
    NEXT();
op_UNM: {
    SQObjectPtr &a = TOP(1);
    if (a._type == OT_INTEGER) {
        a._unVal.nInteger = (SQInteger)(0 - (uint64_t)a._unVal.nInteger);
    } else if (a._type == OT_FLOAT) {
        a._unVal.fFloat = -a._unVal.fFloat;
    } else {
        SQObjectPtr fn, r, self = a;
        SYNC();
        if (!metamethod(self, MT_UNM, fn)) raise("attempt to negate a %s", sq_typename(self._type).c_str());
        r = callvalue(fn, self, nullptr, 0);
        RELOAD();
        TOP(1) = std::move(r);
    }
}
    NEXT();
op_NOT:
    TOP(1) = sq_bool(sq_isfalse(TOP(1)));
    NEXT();
op_BNOT:
    if (TOP(1)._type != OT_INTEGER)
        PROTECT(raise("attempt to perform a bitwise op on a %s", sq_typename(TOP(1)._type).c_str()));
    TOP(1)._unVal.nInteger = ~TOP(1)._unVal.nInteger;
    NEXT();
op_TYPEOF: {
    SQObjectPtr r, o = TOP(1);
    PROTECT(r = typeof_(o));
    TOP(1) = std::move(r);
}
    NEXT();
op_CLONE: {
    SQObjectPtr r, o = TOP(1);
    PROTECT(r = clone(o));
    TOP(1) = std::move(r);
}
    NEXT();
op_RESUME:
    SYNC();
    if (TOP(1)._type != OT_GENERATOR)
        raise("trying to resume a '%s',only genenerator can be resumed", sq_typename(TOP(1)._type).c_str());
    entergenerator(TOP(1)._unVal.pGenerator, false);
    REFRESH();
    NEXT();
op_STEPLOCAL:
op_INCLOCAL: {
    SQObjectPtr &l = STK(cur->arg);
    if (l._type == OT_INTEGER) {
        SQInteger o = l._unVal.nInteger;
        l._unVal.nInteger = (SQInteger)((uint64_t)o + (uint64_t)(cur->b - 1));
        if (cur->op == OP_INCLOCAL) {
            sp->null();
            sp->_type = OT_INTEGER;
            sp->_unVal.nInteger = cur->a ? o : l._unVal.nInteger;
            sp++;
        }
        NEXT();
    }
}
    // fall through: any other value goes the general way
op_INCOUTER:
op_INCVAR:
op_INCFIELD: {
    SQObjectPtr delta((SQInteger)cur->b - 1);
    SQObjectPtr old, obj, key, nv;
    if (cur->op == OP_INCFIELD) {
        obj = TOP(2);
        key = TOP(1);
        POP();
        POP();
    }
    SYNC();
    switch (cur->op) {
    case OP_STEPLOCAL:
    case OP_INCLOCAL: old = STK(cur->arg); break;
    case OP_INCOUTER: old = cl->outers()[cur->arg]._unVal.pOuter->ref(); break;
    case OP_INCVAR:
        obj = STK(0);
        key = K[cur->arg];
        getvar(cl, obj, key, old);
        break;
    default: cur->arg ? getvar(cl, obj, key, old) : (void)get(obj, key, old, false); break;
    }
    nv = arith(OP_ADD, old, delta);
    RELOAD();
    switch (cur->op) {
    case OP_STEPLOCAL:
    case OP_INCLOCAL: STK(cur->arg) = nv; break;
    case OP_INCOUTER: cl->outers()[cur->arg]._unVal.pOuter->ref() = nv; break;
    default: PROTECT(cur->op == OP_INCVAR || cur->arg ? setvar(obj, key, nv) : set(obj, key, nv, false)); break;
    }
    if (cur->op != OP_STEPLOCAL) PUSH(cur->a ? old : nv);
}
    NEXT();
op_JMP:
    JUMP(cur->arg);
    NEXT();
op_JZ:
op_JNZ: {
    bool f = sq_isfalse(TOP(1));
    POP();
    if (f == (cur->op == OP_JZ)) JUMP(cur->arg);
}
    NEXT();
op_AND:
op_OR:
    if (sq_isfalse(TOP(1)) == (cur->op == OP_AND)) JUMP(cur->arg);
    else POP();
    NEXT();
op_CALL: {
    SQInteger cbase = (sp - stk) - cur->arg;
    const SQObjectPtr &fn = stk[cbase - 1];
    SYNC();
    if (fn._type == OT_CLOSURE) {
        // the common call, inline: exact arguments, room on the stack, nothing to set up
        SQClosure *c = fn._unVal.pClosure;
        SQFunctionProto *p = c->fp();
        if (cur->arg == p->nparams && !p->varargs && !p->generator && c->env._type == OT_NULL && budget < 0 && !hooking &&
            (SQInteger)frames.size() < framelimit && top + p->stacksize + 8 <= (SQInteger)stack.size()) {
            frames.emplace_back();
            ci = &frames.back();
            ci->closure = fn;
            ci->pc = ip = p->code.data();
            ci->base = base = cbase;
            ci->target = cbase - 1;
            ci->ntraps = (SQInteger)traps.size();
            cl = c;
            K = p->literals.data();
            bp = stk + base;
            NEXT(); // nothing to destroy: the threaded jump may leave the block
        }
    }
    if (fn._type == OT_CLOSURE && !fn._unVal.pClosure->fp()->generator) {
        enterclosure(cbase, cur->arg, fn._unVal.pClosure, cbase - 1, true, false);
        REFRESH();
    } else if (fn._type != OT_NATIVECLOSURE && enterconstructor(cbase, cur->arg)) {
        REFRESH();
    } else {
        if (fn._type == OT_NATIVECLOSURE) callnative(cbase, cur->arg, fn._unVal.pNativeClosure, cbase - 1, true);
        else call(cbase, cur->arg, true, true);
        if (suspendrequest) {
            nativedepth--;
            return;
        }
        RELOAD();
    }
}
    NEXT();
op_TAILCALL: {
    SQInteger nargs = cur->arg;
    SQInteger cbase = (sp - stk) - nargs;
    SQObjectPtr fn = stk[cbase - 1];
    SYNC();
    if (fn._type == OT_CLOSURE && !fn._unVal.pClosure->fp()->generator && !ci->gen) {
        // the callee's bound environment may live only in the caller's locals: hold it across the switch
        SQObjectPtr env;
        if (fn._unVal.pClosure->env._type == OT_WEAKREF) env = fn._unVal.pClosure->env._unVal.pWeakRef->obj;
        sq_leaveframe(this, *ci);
        SQInteger target = ci->target;
        bool root = ci->root;
        // a constructor's tail call still gives the instance, which waits in the target slot again
        SQObjectPtr inst;
        if (!ci->wantresult) inst = stack[(size_t)target];
        for (SQInteger i = 0; i <= nargs; i++) stack[(size_t)(target + i)] = std::move(stack[(size_t)(cbase - 1 + i)]);
        frames.pop_back();
        settop(target + 1 + nargs);
        size_t depth = frames.size();
        enterclosure(target + 1, nargs, fn._unVal.pClosure, target, true, root);
        if (inst._type != OT_NULL && frames.size() > depth) {
            frames.back().wantresult = false;
            stack[(size_t)target] = std::move(inst);
        }
        REFRESH();
    } else if (enterconstructor(cbase, nargs)) {
        REFRESH();
    } else {
        call(cbase, nargs, true, true);
        if (suspendrequest) {
            nativedepth--;
            return;
        }
        RELOAD();
    }
}
    NEXT();
op_PREPCALLK:
    if (TOP(1)._type == OT_INSTANCE) {
        if (SQObjectPtr *m = instancemember(cl, ip, TOP(1)._unVal.pInstance, K[cur->arg])) {
            *sp = TOP(1); // the receiver becomes 'this'; it keeps the instance alive
            GETMEMBER(TOP(1), *m);
            sp++;
            NEXT();
        }
    } else if (SQTable *d = plaindelegate(TOP(1)._type, K[cur->arg])) {
        if (SQTable::Node *n = tableslot(cl, ip, d, K[cur->arg])) {
            *sp = TOP(1); // the receiver becomes 'this'
            GETMEMBER(TOP(1), n->val);
            sp++;
            NEXT();
        }
    }
    // fall through
op_PREPCALL: {
    SQObjectPtr fn;
    if (cur->op == OP_PREPCALLK) {
        SQObjectPtr obj = TOP(1);
        PROTECT(get(obj, K[cur->arg], fn, false));
        TOP(1) = std::move(fn);
        PUSH(obj);
    } else {
        SQObjectPtr obj = TOP(2), key = TOP(1);
        PROTECT(cur->a ? getvar(cl, obj, key, fn) : (void)get(obj, key, fn, false));
        TOP(2) = std::move(fn);
        TOP(1) = std::move(obj);
    }
}
    NEXT();
op_CLOSURE: {
    SYNC();
    SQFunctionProto *p = cl->fp()->functions[(size_t)cur->arg]._unVal.pFunctionProto;
    SQClosure *c = SQClosure::make(ss, p, roottable);
    SQObjectPtr co(c);
    SQObjectPtr *out = c->outers();
    for (SQOuterVarInfo &o : p->outers) {
        if (o.fromlocal) *out++ = SQObjectPtr(findouter(base + o.index));
        else *out++ = cl->outers()[o.index];
    }
    for (SQInteger i = cur->b; i > 0; i--)
        if (cur->b - i < (SQInteger)c->ndefaults) c->defaults()[cur->b - i] = TOP(i);
    for (SQInteger i = cur->b; i > 0; i--) POP();
    PUSH(co);
}
    NEXT();
// A new container goes into the free slot above the top (null: nothing to release). Making it may run
// a collection (under stress), which moves no stack.
op_NEWTABLE:
    SYNC();
    new (sp) SQObjectPtr(new (ss) SQTable(ss, cur->arg));
    sp++;
    NEXT();
op_NEWARRAY:
    SYNC();
    new (sp) SQObjectPtr(new (ss) SQArray(ss, 0));
    sp->_unVal.pArray->values.reserve((size_t)std::min<int32_t>(std::max<int32_t>(cur->arg, 0), 4096));
    sp++;
    NEXT();
op_APPEND:
    if (TOP(2)._type != OT_ARRAY) PROTECT(raise("invalid bytecode"));
    SYNC();
    TOP(2)._unVal.pArray->values.push_back(std::move(TOP(1)));
    sp--;
    NEXT();
op_TABLESLOT:
    SYNC();
    if (TOP(3)._type != OT_TABLE) raise("invalid bytecode");
    if (TOP(2)._type == OT_NULL) raise("null cannot be used as index");
    TOP(3)._unVal.pTable->newslot(TOP(2), TOP(1));
    POP();
    POP();
    NEXT();
op_TABLESLOTL:
    SYNC();
    if (TOP(1)._type != OT_TABLE) raise("invalid bytecode");
    if (K[cur->arg]._type == OT_NULL) raise("null cannot be used as index");
    TOP(1)._unVal.pTable->newslot(K[cur->arg], STK(cur->b));
    NEXT();
op_APPENDL:
    if (TOP(1)._type != OT_ARRAY) PROTECT(raise("invalid bytecode"));
    SYNC();
    TOP(1)._unVal.pArray->values.push_back(STK(cur->arg));
    NEXT();
op_CLASS: {
    SQObjectPtr attrs, baseobj, co;
    if (cur->b) {
        attrs = std::move(TOP(1));
        sp--;
    }
    if (cur->a) {
        baseobj = std::move(TOP(1));
        sp--;
    }
    SYNC();
    if (cur->a && baseobj._type != OT_CLASS) raise("trying to inherit from a %s", sq_typename(baseobj._type).c_str());
    co = SQObjectPtr(new SQClass(ss, cur->a ? baseobj._unVal.pClass : nullptr));
    co._unVal.pClass->attrs = attrs;
    push(co);
    if (cur->a) {
        SQObjectPtr fn = baseobj._unVal.pClass->metamethods[MT_INHERITED];
        if (fn._type != OT_NULL) callvalue(fn, co, &attrs, 1);
    }
    RELOAD();
}
    NEXT();
op_NEWMEMBER: {
    SQObjectPtr cls = TOP(4), attrs = TOP(3), key = TOP(2), val = TOP(1);
    POP();
    POP();
    POP();
    SYNC();
    if (cls._type != OT_CLASS) raise("invalid bytecode");
    SQClass *c = cls._unVal.pClass;
    SQObjectPtr fn = c->metamethods[MT_NEWMEMBER];
    if (fn._type != OT_NULL) {
        SQObjectPtr args[4] = {key, val, attrs, sq_bool(cur->a != 0)};
        callvalue(fn, cls, args, 4);
    } else {
        if (key._type == OT_NULL) raise("null cannot be used as index");
        c->newmember(key, val, attrs, cur->a != 0);
    }
    RELOAD();
}
    NEXT();
op_RETURN:
op_RETURNNULL: {
    SQObjectPtr ret;
    if (cur->op == OP_RETURN) {
        ret = std::move(TOP(1));
        sp--;
    }
    if (!ci->gen && ci->wantresult && !hooking && (SQInteger)traps.size() == ci->ntraps &&
        !(openouters && openouters->slot >= base)) {
        // nothing to close: drop the frame's slots, callee included, and go back to the script caller or
        // leave this loop
        SQObjectPtr *target = stk + ci->target;
        while (sp > target) (--sp)->null();
        *sp++ = std::move(ret);
        bool root = ci->root;
        frames.pop_back();
        if (root) {
            top = sp - stk;
            nativedepth--;
            return;
        }
        ci = &frames.back();
        cl = ci->closure._unVal.pClosure;
        ip = ci->pc;
        base = ci->base;
        K = cl->fp()->literals.data();
        bp = stk + base;
        goto dispatch;
    }
    SYNC();
    if (hooking) hook('r', currentline(*ci));
    bool gen = ci->gen;
    if (gen) ci->gen->state = SQGEN_DEAD;
    sq_leaveframe(this, *ci);
    bool root = ci->root;
    SQInteger target = ci->target;
    if (!ci->wantresult) ret = stack[(size_t)target]; // a constructor: the call's value is the instance
    frames.pop_back();
    settop(target);
    push(ret);
    if (root) {
        nativedepth--;
        return;
    }
    REFRESH();
    if (gen && ip[-1].op == OP_FOREACH) {
        // the generator a loop was iterating has ended: so has the loop
        POP();
        ip += ip[-1].arg;
    }
}
    NEXT();
op_YIELD: {
    SQObjectPtr ret = std::move(TOP(1));
    sp--;
    SYNC();
    SQGenerator *g = ci->gen;
    if (!g) raise("cannot yield outside a generator");
    closeouters(base);
    for (SQInteger i = base; i < top; i++) g->stack.push_back(stack[(size_t)i]);
    g->pc = ip - cl->fp()->code.data();
    for (SQInteger t = ci->ntraps; t < (SQInteger)traps.size(); t++) {
        g->traps.push_back(traps[(size_t)t].handler - cl->fp()->code.data());
        g->traps.push_back(traps[(size_t)t].sp - base);
    }
    g->state = SQGEN_SUSPENDED;
    sq_leaveframe(this, *ci);
    bool root = ci->root;
    SQInteger target = ci->target;
    frames.pop_back();
    settop(target);
    push(ret);
    if (root) {
        nativedepth--;
        return;
    }
    REFRESH();
    if (ip[-1].op == OP_FOREACH) {
        // a loop's generator yields the loop's value (a weak reference stays one)
        STK(ip[-1].b + 3) = std::move(TOP(1));
        POP();
    }
}
    NEXT();
op_FOREACH: {
    SQInteger s = base + cur->b;
    bool more;
    if (cur->arg < 0) SPEND();
    if (stk[s]._type == OT_GENERATOR && stk[s]._unVal.pGenerator->state != SQGEN_DEAD) {
        // the key is set before the generator runs on (its frames may fail while the loop's locals show);
        // its yield sets the value, its return leaves the loop (see op_YIELD and op_RETURN)
        SQObjectPtr g = stk[s], next(stk[s + 1]._type == OT_INTEGER ? stk[s + 1]._unVal.nInteger + 1 : (SQInteger)0);
        stk[s + 1] = next;
        stk[s + 2] = next;
        SYNC();
        push(g);
        entergenerator(g._unVal.pGenerator, false);
        REFRESH();
        goto dispatch;
    }
    PROTECT(more = foreachslots(s));
    if (!more) {
        ip += cur->arg;
        goto dispatch;
    }
}
    NEXT();
op_PUSHTRAP:
    SYNC();
    traps.push_back(SQTrap{ip + cur->arg, top, (SQInteger)frames.size() - 1});
    NEXT();
op_POPTRAP:
    for (SQInteger n = 0; n < cur->arg && (SQInteger)traps.size() > ci->ntraps; n++) traps.pop_back();
    NEXT();
op_THROW: {
    SQObjectPtr e = std::move(TOP(1));
    sp--;
    SYNC();
    raiseobj(e);
}
op_SETTOP:
    SYNC();
    if (openouters && openouters->slot >= base + cur->arg) closeouters(base + cur->arg);
    if (sp < bp + cur->arg) {
        settop(base + cur->arg);
        RELOAD();
    }
    while (sp > bp + cur->arg) POP(); // releasing moves no stack
    NEXT();
op_GETBELOW: {
    SQObjectPtr r, obj = TOP(3), key = TOP(2);
    PROTECT(cur->a ? getvar(cl, obj, key, r) : (void)get(obj, key, r, false));
    PUSH(r);
}
    NEXT();
op_SWAPARITH: {
    SQObject r;
    if (fastbinop(cur->a, TOP(1), TOP(2), r)) { // both numbers: nothing to release
        TOP(2)._type = r._type;
        TOP(2)._unVal = r._unVal;
    } else {
        SQObjectPtr x = TOP(1), y = TOP(2), rv;
        PROTECT(rv = binopslow(cur->a, x, y));
        TOP(2) = std::move(rv);
    }
    POP();
}
    NEXT();
#undef SYNC
#undef RELOAD
#undef REFRESH
#undef PROTECT
#undef STK
#undef TOP
#undef PUSH
#undef POP
#undef NEXT
#undef SPEND
#undef GETMEMBER
#undef JUMP
#undef FINISH
#undef ARITH
#undef BINARY
#undef STORED
#undef ASSIGNED
#undef INTOPERANDS
#undef INTDONE
#undef INTRESULT
#undef INTCOMPARE
#pragma GCC diagnostic pop
}
