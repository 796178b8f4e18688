// Public embedding API: checks arguments, works on the VM stack, turns engine exceptions into SQ_ERROR.
#include <algorithm>
#include <cstdio>

#include "squirrel.h"
#include "sqstdreg.h"
#include "sqvm.h"

namespace {

// The stack slot an API index names, or null when it names none.
SQ_HOT SQObjectPtr *sq_slot(SQVM *v, SQInteger idx) {
    // Index 0 names no slot, so it is turned away before absindex. The pointer returned refers
    // into v->stack itself, so it must not be kept across an operation that can resize the stack.
    if (idx == 0) return nullptr;
    SQInteger a = v->absindex(idx);
    return a >= 0 && a < v->top ? &v->stack[(size_t)a] : nullptr;
}

bool sq_validindex(SQVM *v, SQInteger idx) { return sq_slot(v, idx) != nullptr; }

// The common way for a call to fail: the message becomes a script string in lasterror, where
// sq_getlasterror can fetch it, and the SQ_ERROR result lets callers write the failure as one
// return statement.
SQRESULT sq_fail(SQVM *v, const char *msg) {
    v->lasterror = v->ss->strobj(msg);
    return SQ_ERROR;
}

// Runs f and converts a script exception into SQ_ERROR with the error kept as the last error.
template <class F> SQRESULT sq_guard(SQVM *v, F f) {
    // Work that f finished before throwing is not undone. Callers that pop their arguments before
    // entering the guard therefore return SQ_ERROR with those arguments already gone from the
    // stack.
    try {
        f();
        return SQ_OK;
    } catch (SQException &e) {
        v->lasterror = e.value;
        // The error now travels as a return code, so the mark saying it was already reported is
        // cleared; left set, it would make sq_call skip the report of a later, unrelated error.
        v->errornotified = false;
        return SQ_ERROR;
    } catch (std::exception &) {
        // Any other standard exception is reported with this one text, whatever its real type was.
        return sq_fail(v, "out of memory");
    }
}

// Squirrel 3.1's text for an object of a type an operation does not take.
SQRESULT sq_failtype(SQVM *v, const SQObject &o) {
    return sq_fail(v, ("unexpected type " + sq_typename(o._type)).c_str());
}

// The return inside the macro leaves the calling function, so it fits only functions whose result
// type can carry an SQRESULT. The do/while wrapper makes it a single statement that takes a
// semicolon.
#define SQ_CHECKIDX(v, idx)                                                                                        \
    do {                                                                                                           \
        if (!sq_validindex(v, idx)) return sq_fail(v, "invalid stack index");                                     \
    } while (0)

// Declares o as the slot idx names, failing the call when it names none.
#define SQ_SLOT(o, v, idx)                                                                                         \
    SQObjectPtr *o##_slot = sq_slot(v, idx);                                                                       \
    if (!o##_slot) return sq_fail(v, "invalid stack index");                                                       \
    const SQObjectPtr &o = *o##_slot

// Counts only the values above apibase, the part of the stack that belongs to the current API
// caller. It guards sq_topobj, which does no bounds check of its own.
#define SQ_CHECKTOP(v, n)                                                                                          \
    do {                                                                                                           \
        if (v->top - v->apibase() < (n)) return sq_fail(v, "not enough parameters in the stack");                  \
    } while (0)

// Returns a copy, not a reference, so the value stays alive after the caller pops its slot. With n
// = 1 it reads the top value, with n = 2 the one below it.
SQObjectPtr sq_topobj(SQVM *v, SQInteger n = 1) { return v->stack[(size_t)(v->top - n)]; }

} // namespace

// ---------------------------------------------------------------- vm

HSQUIRRELVM sq_open(SQInteger initialstacksize) {
    // The shared state comes first because the VM, the root table and the later threads are all
    // built on it. The delegates and the base library are set up last, once the VM has a root
    // table.
    SQSharedState *ss = new SQSharedState();
    SQVM *v = new SQVM(ss);
    ++v->refs; // owned by the host until sq_close
    ss->mainvm = v;
    // A requested size below 16 is raised to 16, so asking for 4 gives 16 slots. Zero or a
    // negative size leaves the stack as the SQVM constructor made it.
    if (initialstacksize > 0) v->stack.resize((size_t)std::max<SQInteger>(initialstacksize, 16));
    v->roottable = SQObjectPtr(new (ss) SQTable(ss));
    sq_initdelegates(v);
    sq_registerbaselib(v);
    return v;
}

// The new thread shares the friend's SQSharedState, and so its registry, const table, print
// functions and garbage collector, but has its own stack and frames. The root table and error
// handler are taken over at creation, so replacing them later in one VM does not change the other.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize) {
    if (!friendvm) return nullptr;
    SQVM *t = new SQVM(friendvm->ss);
    if (initialstacksize > 0) t->stack.resize((size_t)std::max<SQInteger>(initialstacksize, 16));
    t->roottable = friendvm->roottable;
    t->errorhandler = friendvm->errorhandler;
    // Unlike sq_open, no extra host reference is taken. The slot on the friend's stack is what
    // holds the thread, so a host that pops it must keep the thread referenced in some other way.
    friendvm->push(SQObjectPtr(t));
    return t;
}

void sq_close(HSQUIRRELVM v) {
    if (!v) return;
    // The shared state is read into a local because v may be destroyed before ss is deleted.
    SQSharedState *ss = v->ss;
    // Only the VM made by sq_open can shut the engine down; for a thread from sq_newthread the
    // call does nothing.
    if (ss->mainvm != v) return;
    ss->mainvm = nullptr;
    v->gcclear();
    if (--v->refs == 0) v->destroy(); // the host's reference from sq_open
    delete ss;
}

// Takes the handler from the top of the stack and pops it. With nothing on the caller's part of
// the stack the old handler stays in place. The handler belongs to this VM, not to the shared
// state.
void sq_seterrorhandler(HSQUIRRELVM v) {
    if (v->top - v->apibase() < 1) return;
    v->errorhandler = sq_topobj(v);
    v->pop();
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->foreign = p; }
SQUserPointer sq_getforeignptr(HSQUIRRELVM v) { return v->foreign; }
// The shared pointer is seen by every VM built on the same SQSharedState, while sq_setforeignptr
// sets one that belongs to a single VM.
void sq_setsharedforeignptr(HSQUIRRELVM v, SQUserPointer p) { v->ss->foreign = p; }
SQUserPointer sq_getsharedforeignptr(HSQUIRRELVM v) { return v->ss->foreign; }
void sq_setvmreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook) { v->releasehook = hook; }
SQRELEASEHOOK sq_getvmreleasehook(HSQUIRRELVM v) { return v->releasehook; }
void sq_setsharedreleasehook(HSQUIRRELVM v, SQRELEASEHOOK hook) { v->ss->releasehook = hook; }
SQRELEASEHOOK sq_getsharedreleasehook(HSQUIRRELVM v) { return v->ss->releasehook; }

// Both functions live in the shared state, so setting them through one thread changes them for its
// friends too. They are replaced as a pair: passing null for one clears that one.
void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc) {
    v->ss->printfn = printfunc;
    v->ss->errorfn = errfunc;
}
SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v) { return v->ss->printfn; }
SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v) { return v->ss->errorfn; }

SQInteger sq_getvmstate(HSQUIRRELVM v) { return v->state; }
SQInteger sq_getversion() { return SQUIRREL_VERSION_NUMBER; }

void sq_setgcstress(HSQUIRRELVM v, SQBool enable) { v->ss->gcstress = enable != 0; }

void sq_setbudget(HSQUIRRELVM v, SQInteger budget) { v->budget = budget; }

void sq_chargework(HSQUIRRELVM v, SQInteger work) {
    // Zero and negative amounts are ignored, so a host cannot use this call to hand work back to
    // the budget.
    if (work > 0) v->charge(work);
}

// ---------------------------------------------------------------- compiler

SQRESULT sq_compilebuffer(HSQUIRRELVM v, const SQChar *s, SQInteger size, const SQChar *sourcename,
                          SQBool raiseerror) {
    // An empty buffer is accepted as long as the pointer is not null; size counts characters, so
    // the source needs no terminator as far as this check goes.
    if (!s || size < 0) return sq_fail(v, "invalid buffer");
    // The compiler fills these through pointers, which keeps the error position available in the
    // catch block after the exception has unwound it.
    SQInteger line = 0, col = 0;
    const char *name = sourcename ? sourcename : "unnamed";
    try {
        // The smart pointer holds the function prototype while the closure is built from it. The
        // closure is bound to the VM's current root table, so a later sq_setroottable does not
        // rebind it here.
        SQObjectPtr proto = sq_compilesource(v, s, size, name, &line, &col);
        SQClosure *c = SQClosure::make(v->ss, proto._unVal.pFunctionProto, v->roottable);
        v->push(SQObjectPtr(c));
        return SQ_OK;
    } catch (SQException &e) {
        // Stored before the handler runs, so a handler that asks for the last error sees this one.
        // The handler is called only when the caller asked for reports and one is installed;
        // SQ_ERROR comes back either way.
        v->lasterror = e.value;
        if (raiseerror && v->ss->compilererror)
            v->ss->compilererror(v, e.value._unVal.pString->val, name, line, col);
        return SQ_ERROR;
    } catch (std::exception &) {
        return sq_fail(v, "out of memory");
    }
}

SQRESULT sq_compile(HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar *sourcename,
                    SQBool raiseerror) {
    if (!read) return sq_fail(v, "invalid reader");
    std::string src;
    // The reader signals the end of input with 0, so source read this way cannot contain a zero
    // character. The whole text is gathered first and then compiled by sq_compilebuffer, which
    // also handles the errors.
    for (SQInteger c; (c = read(p)) != 0;) src += (char)c;
    return sq_compilebuffer(v, src.data(), (SQInteger)src.size(), sourcename, raiseerror);
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable) { v->ss->debuginfo = enable != 0; }
void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable) { v->ss->notifyall = enable != 0; }
void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f) { v->ss->compilererror = f; }

// ---------------------------------------------------------------- stack

void sq_push(HSQUIRRELVM v, SQInteger idx) {
    SQObjectPtr *o = sq_slot(v, idx);
    // The value is copied out of its slot before the push, so the result does not depend on where
    // that slot lies once the stack changes. A bad index pushes null instead of failing, so the
    // stack grows by one either way.
    v->push(o ? SQObjectPtr(*o) : SQObjectPtr());
}

// The count is clamped to what the caller owns: with 3 values above apibase, n = 5 pops 3 and n =
// -1 pops none. The caller thus cannot pop into the stack part of an outer call.
void sq_pop(HSQUIRRELVM v, SQInteger n) {
    SQInteger avail = v->top - v->apibase();
    v->pop(std::min(std::max<SQInteger>(n, 0), avail));
}

void sq_poptop(HSQUIRRELVM v) { sq_pop(v, 1); }

void sq_remove(HSQUIRRELVM v, SQInteger idx) {
    if (!sq_validindex(v, idx)) return;
    // The index is made absolute once, before values move. The ones above are then shifted down by
    // one and the spare top slot is popped: removing b from a, b, c, d leaves a, c, d.
    SQInteger a = v->absindex(idx);
    for (SQInteger i = a; i + 1 < v->top; i++) v->stack[(size_t)i] = std::move(v->stack[(size_t)i + 1]);
    v->pop();
}

// Counts from apibase, so inside a native this is the number of values in its own call, not the
// depth of the whole stack.
SQInteger sq_gettop(HSQUIRRELVM v) { return v->top - v->apibase(); }

void sq_settop(HSQUIRRELVM v, SQInteger newtop) {
    // Sizes are relative to apibase, and a negative one empties the caller's part. An exception
    // from growing the stack is swallowed because the function has no result; a host that needs to
    // know can call sq_reservestack first.
    if (newtop < 0) newtop = 0;
    try {
        v->settop(v->apibase() + newtop);
    } catch (SQException &) {
    }
}

SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize) {
    return sq_guard(v, [&] { v->reserve(nsize); });
}

// Compares the second value from the top with the top one and leaves both in place. Fewer than two
// values, or a comparison that raises, also gives 0, so 0 alone does not prove equality; in the
// raising case the error is kept in lasterror.
SQInteger sq_cmp(HSQUIRRELVM v) {
    if (sq_gettop(v) < 2) return 0;
    SQInteger r = 0;
    sq_guard(v, [&] { r = v->compare(sq_topobj(v, 2), sq_topobj(v, 1)); });
    return r;
}

// Copies rather than moves: the source stack is unchanged. A bad index puts null on the
// destination, so it still grows by one.
void sq_move(HSQUIRRELVM dest, HSQUIRRELVM src, SQInteger idx) {
    if (sq_validindex(src, idx)) dest->push(SQObjectPtr(src->at(idx)));
    else dest->push(SQObjectPtr());
}

// ---------------------------------------------------------------- object creation

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size) {
    // The returned pointer is the object's own buffer, the same one sq_getuserdata hands out. It
    // is valid only while the userdata lives, and at first just the pushed stack slot holds it.
    SQUserData *u = new SQUserData(v->ss, (SQInteger)size);
    v->push(SQObjectPtr(u));
    return u->data.data();
}

void sq_newtable(HSQUIRRELVM v) { v->push(SQObjectPtr(new (v->ss) SQTable(v->ss))); }
// The capacity is only a size hint for the table, and a negative one counts as 0.
void sq_newtableex(HSQUIRRELVM v, SQInteger cap) { v->push(SQObjectPtr(new (v->ss) SQTable(v->ss, cap > 0 ? cap : 0))); }

void sq_newarray(HSQUIRRELVM v, SQInteger size) { v->push(SQObjectPtr(new (v->ss) SQArray(v->ss, size > 0 ? size : 0))); }

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars) {
    SQNativeClosure *nc = new SQNativeClosure(v->ss, func);
    // Owns the closure while the captured values are moved off the stack.
    SQObjectPtr o(nc);
    SQInteger n = std::min((SQInteger)nfreevars, sq_gettop(v));
    // Runs from the deepest captured value up to the top so that outers keeps push order: with x,
    // y, z on the stack and nfreevars = 2, outers becomes y, z. Only x stays below the new
    // closure. Asking for more than the stack holds captures what is there.
    for (SQInteger i = n; i > 0; i--) nc->outers.push_back(sq_topobj(v, i));
    v->pop(n);
    v->push(o);
}

// Maps a typemask letter to its type bits. The two special results are -1, which accepts any type,
// and 0, which marks an unknown letter and makes sq_setparamscheck fail.
static SQInteger sq_maskchar(char c) {
    switch (c) {
    case 'o': return _RT_NULL;
    case 'i': return _RT_INTEGER;
    case 'f': return _RT_FLOAT;
    case 'n': return _RT_INTEGER | _RT_FLOAT;
    case 's': return _RT_STRING;
    case 't': return _RT_TABLE;
    case 'a': return _RT_ARRAY;
    case 'u': return _RT_USERDATA;
    case 'c': return _RT_CLOSURE | _RT_NATIVECLOSURE;
    case 'g': return _RT_GENERATOR;
    case 'p': return _RT_USERPOINTER;
    case 'v': return _RT_THREAD;
    case 'x': return _RT_INSTANCE;
    case 'y': return _RT_CLASS;
    case 'b': return _RT_BOOL;
    case 'r': return _RT_WEAKREF;
    case '.': return -1;
    default: return 0;
    }
}

SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar *typemask) {
    if (sq_gettop(v) < 1 || sq_topobj(v)._type != OT_NATIVECLOSURE) return sq_fail(v, "native closure expected");
    SQNativeClosure *nc = sq_topobj(v)._unVal.pNativeClosure;
    // The masks are built in a local list and stored only after the whole string has parsed, so a
    // bad typemask leaves the closure's old checks as they were.
    std::vector<SQInteger> masks;
    if (typemask) {
        SQInteger cur = 0;
        // True while cur holds a finished alternative for the current parameter. A letter that
        // follows then opens a new parameter, while a '|' clears the flag so that the next letter
        // is merged into the same one.
        bool pending = false;
        for (const char *p = typemask; *p; p++) {
            if (*p == ' ') continue;
            if (*p == '|') {
                // A '|' needs a letter before it, so a leading or doubled one is rejected.
                if (!pending) return sq_fail(v, "invalid typemask");
                pending = false;
                continue;
            }
            SQInteger m = sq_maskchar(*p);
            if (m == 0) return sq_fail(v, "invalid typemask");
            if (pending) {
                // a new parameter starts
                masks.push_back(cur);
                cur = 0;
            }
            // Accept-any absorbs the other alternatives, since or-ing bits into -1 or the reverse
            // must stay -1. Traced for "ts|n.": t gives the table mask, s and n merge into string,
            // integer and float, and the dot gives -1, three masks in all.
            cur = (m == -1 || cur == -1) ? -1 : (cur | m);
            pending = true;
            if (p[1] == '|') continue;
        }
        // The loop stores a parameter only when the next one begins, so the last one is stored
        // here.
        if (pending) masks.push_back(cur);
    }
    nc->typecheck = masks;
    // With SQ_MATCHTYPEMASKSTRING the parameter count is taken from the mask: "ts|n." gives 3, and
    // a null typemask gives 0. Other values are stored unchanged.
    nc->nparamscheck = nparamscheck == SQ_MATCHTYPEMASKSTRING ? (SQInteger)masks.size() : nparamscheck;
    return SQ_OK;
}

// Leaves the original closure alone and replaces the environment on top of the stack with a bound
// copy. When a check fails, the environment stays on the stack.
SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 1);
    SQObjectPtr fn = v->at(idx), env = sq_topobj(v);
    if (fn._type != OT_CLOSURE && fn._type != OT_NATIVECLOSURE) return sq_fail(v, "the target is not a closure");
    if (env._type != OT_TABLE && env._type != OT_INSTANCE && env._type != OT_CLASS)
        return sq_fail(v, "invalid environment");
    // The environment is bound through a weak reference, so a bound closure does not keep its
    // environment alive.
    SQObjectPtr wo = sq_weakto(env), nf;
    if (fn._type == OT_CLOSURE) {
        SQClosure *c = fn._unVal.pClosure->clone();
        // The copy is handed to the smart pointer at once, so it has an owner while the remaining
        // fields are filled in.
        nf = SQObjectPtr(c);
        c->env = wo;
    } else {
        SQNativeClosure *src = fn._unVal.pNativeClosure;
        SQNativeClosure *c = new SQNativeClosure(v->ss, src->fn);
        nf = SQObjectPtr(c);
        c->outers = src->outers;
        c->nparamscheck = src->nparamscheck;
        c->typecheck = src->typecheck;
        c->name = src->name;
        c->env = wo;
    }
    v->pop();
    v->push(nf);
    return SQ_OK;
}

// Changes the closure in place, unlike sq_bindenv, so every holder of this closure sees the new
// root. The table is kept only weakly, so something else must keep it alive.
SQRESULT sq_setclosureroot(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 1);
    SQObjectPtr fn = v->at(idx), root = sq_topobj(v);
    if (fn._type != OT_CLOSURE) return sq_fail(v, "closure expected");
    if (root._type != OT_TABLE) return sq_fail(v, "invalid type");
    fn._unVal.pClosure->root = sq_weakto(root);
    v->pop();
    return SQ_OK;
}

SQRESULT sq_getclosureroot(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQObjectPtr fn = v->at(idx);
    if (fn._type != OT_CLOSURE) return sq_fail(v, "closure expected");
    // held weakly: a root that has died reads as null
    const SQObjectPtr &r = fn._unVal.pClosure->root;
    v->push(sq_stored(r));
    return SQ_OK;
}

// A null pointer pushes a script null rather than an empty string, so the stack grows by one in
// both cases.
void sq_pushstring(HSQUIRRELVM v, const SQChar *s, SQInteger len) {
    if (!s) v->push(SQObjectPtr());
    else v->push(v->ss->strobj(s, len));
}
void sq_pushfloat(HSQUIRRELVM v, SQFloat f) { v->push(SQObjectPtr(f)); }
void sq_pushinteger(HSQUIRRELVM v, SQInteger n) { v->push(SQObjectPtr(n)); }
void sq_pushbool(HSQUIRRELVM v, SQBool b) { v->push(sq_bool(b != 0)); }
void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p) { v->push(sq_userpointer(p)); }
void sq_pushnull(HSQUIRRELVM v) { v->push(SQObjectPtr()); }
void sq_pushthread(HSQUIRRELVM v, HSQUIRRELVM thread) { v->push(SQObjectPtr(thread)); }

// A bad index reads as OT_NULL, the same as a slot that holds null. Callers that must tell them
// apart have to compare with sq_gettop.
SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx) {
    SQObjectPtr *o = sq_slot(v, idx);
    return o ? o->_type : OT_NULL;
}

SQRESULT sq_typeof(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    // Working out the type name can raise, hence the guard. The object is copied first so that it
    // does not depend on its stack slot during the call; on failure nothing is pushed.
    return sq_guard(v, [&] { v->push(v->typeof_(SQObjectPtr(v->at(idx)))); });
}

// The size and the error code share one return value, so callers should test for SQ_ERROR before
// using it. For instances and classes this is the user data size declared on the class, not a
// number of members.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx) {
    if (!sq_validindex(v, idx)) return sq_fail(v, "invalid stack index");
    const SQObjectPtr &o = v->at(idx);
    switch (o._type) {
    case OT_STRING: return o._unVal.pString->len;
    case OT_TABLE: return o._unVal.pTable->count;
    case OT_ARRAY: return (SQInteger)o._unVal.pArray->values.size();
    case OT_USERDATA: return o._unVal.pUserData->size;
    case OT_INSTANCE: return o._unVal.pInstance->klass() ? o._unVal.pInstance->klass()->udsize : 0;
    case OT_CLASS: return o._unVal.pClass->udsize;
    default: return sq_fail(v, "type not supported");
    }
}

SQHash sq_gethash(HSQUIRRELVM v, SQInteger idx) {
    if (!sq_validindex(v, idx)) return 0;
    return sq_hashobj(v->at(idx));
}

// Pushes whatever the class stores as its base; for a class without one, that is not a class
// object, which is the test sq_hastag uses to end its walk.
SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQObjectPtr c = v->at(idx);
    if (c._type != OT_CLASS) return sq_fail(v, "the object is not a class");
    v->push(c._unVal.pClass->base);
    return SQ_OK;
}

// Expects the instance below the class and leaves both on the stack. Too few values or wrong types
// answer false without setting an error.
SQBool sq_instanceof(HSQUIRRELVM v) {
    if (sq_gettop(v) < 2) return SQFalse;
    SQObjectPtr inst = sq_topobj(v, 2), cls = sq_topobj(v, 1);
    if (inst._type != OT_INSTANCE || cls._type != OT_CLASS) return SQFalse;
    return inst._unVal.pInstance->instanceof(cls._unVal.pClass) ? SQTrue : SQFalse;
}

// Pushes the text as a new value and leaves the original slot unconverted. The conversion can
// raise, so it runs under the guard.
SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    return sq_guard(v, [&] { v->push(v->tostring(SQObjectPtr(v->at(idx)))); });
}

// Works for values of all types by script truthiness, whereas sq_getbool takes only real booleans.
// A bad index reads as false.
void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool *b) {
    *b = sq_validindex(v, idx) && !sq_isfalse(v->at(idx)) ? SQTrue : SQFalse;
}

SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar **c) {
    // Here o is a reference to the live stack slot, not a copy. That is enough because nothing is
    // pushed while it is in use. The characters handed out belong to the string object and last
    // only as long as it does.
    SQ_SLOT(o, v, idx);
    if (o._type != OT_STRING) return sq_fail(v, "the object is not a string");
    *c = o._unVal.pString->val;
    return SQ_OK;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger *i) {
    SQ_SLOT(o, v, idx);
    switch (o._type) {
    case OT_INTEGER: *i = o._unVal.nInteger; return SQ_OK;
    // The cast drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3. Booleans are
    // accepted as well and read as their stored integer.
    case OT_FLOAT: *i = (SQInteger)o._unVal.fFloat; return SQ_OK;
    case OT_BOOL: *i = o._unVal.nInteger; return SQ_OK;
    default: return sq_fail(v, "the object is not a number");
    }
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat *f) {
    SQ_SLOT(o, v, idx);
    switch (o._type) {
    case OT_INTEGER: *f = (SQFloat)o._unVal.nInteger; return SQ_OK;
    case OT_FLOAT: *f = o._unVal.fFloat; return SQ_OK;
    case OT_BOOL: *f = (SQFloat)o._unVal.nInteger; return SQ_OK;
    default: return sq_fail(v, "the object is not a number");
    }
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool *b) {
    SQ_SLOT(o, v, idx);
    if (o._type != OT_BOOL) return sq_fail(v, "the object is not a bool");
    *b = o._unVal.nInteger ? SQTrue : SQFalse;
    return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM *thread) {
    SQ_SLOT(o, v, idx);
    if (o._type != OT_THREAD) return sq_fail(v, "the object is not a thread");
    *thread = o._unVal.pThread;
    return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p) {
    SQ_SLOT(o, v, idx);
    if (o._type != OT_USERPOINTER) return sq_fail(v, "the object is not a userpointer");
    *p = o._unVal.pUserPointer;
    return SQ_OK;
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer *typetag) {
    SQ_SLOT(o, v, idx);
    if (o._type != OT_USERDATA) return sq_fail(v, "the object is not a userdata");
    *p = o._unVal.pUserData->data.data();
    // The tag is optional for the caller; passing null skips it. It is the means to check that the
    // buffer holds the expected kind of data before casting it.
    if (typetag) *typetag = o._unVal.pUserData->typetag;
    return SQ_OK;
}

SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag) {
    SQ_SLOT(o, v, idx);
    if (o._type == OT_USERDATA) o._unVal.pUserData->typetag = typetag;
    else if (o._type == OT_CLASS) o._unVal.pClass->typetag = typetag;
    else return sq_fail(v, "invalid object type");
    return SQ_OK;
}

// Takes a raw object and no VM, so on failure it returns SQ_ERROR without a message; sq_gettypetag
// adds one. An instance has no tag of its own and reports its class's, or null when it has no
// class.
SQRESULT sq_getobjtypetag(const HSQOBJECT *o, SQUserPointer *typetag) {
    switch (o->_type) {
    case OT_USERDATA: *typetag = o->_unVal.pUserData->typetag; return SQ_OK;
    case OT_CLASS: *typetag = o->_unVal.pClass->typetag; return SQ_OK;
    case OT_INSTANCE:
        *typetag = o->_unVal.pInstance->klass() ? o->_unVal.pInstance->klass()->typetag : nullptr;
        return SQ_OK;
    default: return SQ_ERROR;
    }
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer *typetag) {
    SQ_CHECKIDX(v, idx);
    if (SQ_FAILED(sq_getobjtypetag(&v->at(idx), typetag))) return sq_fail(v, "invalid object type");
    return SQ_OK;
}

// Userdata, instances and classes each keep their own hook. A bad index or another type is ignored
// silently, since the function returns nothing.
void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook) {
    if (!sq_validindex(v, idx)) return;
    const SQObjectPtr &o = v->at(idx);
    if (o._type == OT_USERDATA) o._unVal.pUserData->hook = hook;
    else if (o._type == OT_INSTANCE) o._unVal.pInstance->hook = hook;
    else if (o._type == OT_CLASS) o._unVal.pClass->hook = hook;
}

SQRELEASEHOOK sq_getreleasehook(HSQUIRRELVM v, SQInteger idx) {
    if (!sq_validindex(v, idx)) return nullptr;
    const SQObjectPtr &o = v->at(idx);
    if (o._type == OT_USERDATA) return o._unVal.pUserData->hook;
    if (o._type == OT_INSTANCE) return o._unVal.pInstance->hook;
    if (o._type == OT_CLASS) return o._unVal.pClass->hook;
    return nullptr;
}

// The buffer belongs to the shared state and is reused, so a later request through this VM or a
// friend may overwrite or move it. Copy the contents out before asking again.
SQChar *sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize) {
    size_t need = (size_t)std::max<SQInteger>(minsize, 0) + 1;
    // Grows with slack so that slightly larger requests do not reallocate: minsize 100 needs 101
    // and resizes to 101 + 50 + 16 = 167. It is never shrunk here.
    if (v->ss->scratch.size() < need) v->ss->scratch.resize(need + need / 2 + 16);
    return v->ss->scratch.data();
}

SQRESULT sq_getfunctioninfo(HSQUIRRELVM v, SQInteger level, SQFunctionInfo *fi) {
    // Level 0 is the innermost frame, the last in the list. With 3 frames, level 0 maps to entry
    // 2, level 2 to entry 0, and level 3 to -1, which fails.
    SQInteger n = (SQInteger)v->frames.size() - 1 - level;
    if (level < 0 || n < 0) return sq_fail(v, "invalid level");
    const SQCallInfo &ci = v->frames[(size_t)n];
    if (ci.closure._type != OT_CLOSURE) return sq_fail(v, "the object is not a closure");
    SQFunctionProto *p = ci.closure._unVal.pClosure->fp();
    fi->funcid = p;
    // The strings handed out belong to the function prototype, not to the caller. A function
    // without a string name or source reports "unknown".
    fi->name = p->name._type == OT_STRING ? p->name._unVal.pString->val : "unknown";
    fi->source = p->source._type == OT_STRING ? p->source._unVal.pString->val : "unknown";
    fi->line = p->firstline;
    return SQ_OK;
}

// For script closures the counts come from the compiled function; for native ones the parameter
// figure is the check set by sq_setparamscheck, not a declared parameter list.
SQRESULT sq_getclosureinfo(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger *nparams, SQUnsignedInteger *nfreevars) {
    SQ_SLOT(o, v, idx);
    if (o._type == OT_CLOSURE) {
        SQFunctionProto *p = o._unVal.pClosure->fp();
        *nparams = (SQUnsignedInteger)p->nparams;
        *nfreevars = (SQUnsignedInteger)p->outers.size();
        return SQ_OK;
    }
    if (o._type == OT_NATIVECLOSURE) {
        *nparams = (SQUnsignedInteger)o._unVal.pNativeClosure->nparamscheck;
        *nfreevars = (SQUnsignedInteger)o._unVal.pNativeClosure->outers.size();
        return SQ_OK;
    }
    return sq_fail(v, "the object is not a closure");
}

SQRESULT sq_getclosurename(HSQUIRRELVM v, SQInteger idx) {
    SQ_SLOT(o, v, idx);
    if (o._type == OT_CLOSURE) v->push(o._unVal.pClosure->fp()->name);
    else if (o._type == OT_NATIVECLOSURE) v->push(o._unVal.pNativeClosure->name);
    else return sq_fail(v, "the object is not a closure");
    return SQ_OK;
}

// A null name clears the name, after which sq_stackinfos reports the function as "unknown".
SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar *name) {
    SQ_SLOT(o, v, idx);
    if (o._type != OT_NATIVECLOSURE) return sq_fail(v, "the object is not a nativeclosure");
    o._unVal.pNativeClosure->name = name ? v->ss->strobj(name) : SQObjectPtr();
    return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p) {
    SQ_SLOT(o, v, idx);
    if (o._type != OT_INSTANCE) return sq_fail(v, "the object is not a class instance");
    o._unVal.pInstance->up = p;
    return SQ_OK;
}

// Whether an instance's class, or one it derives from, carries the type tag.
static bool sq_hastag(const SQInstance *inst, SQUserPointer typetag) {
    // Climbs from the instance's class through its bases. If B derives from A and only A carries
    // the tag, an instance of B still passes. An instance without a class has no tag.
    for (SQClass *c = inst->klass(); c; c = c->base._type == OT_CLASS ? c->base._unVal.pClass : nullptr)
        if (c->typetag == typetag) return true;
    return false;
}

SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer *p, SQUserPointer typetag) {
    SQ_SLOT(o, v, idx);
    if (o._type != OT_INSTANCE) return sq_fail(v, "the object is not a class instance");
    SQInstance *inst = o._unVal.pInstance;
    // A null typetag means the caller wants no type check. A tag that is given must be found on
    // the class or a base, or the pointer is withheld.
    if (typetag && !sq_hastag(inst, typetag)) return sq_fail(v, "invalid type tag");
    *p = inst->up;
    return SQ_OK;
}

SQUserPointer sqstd_instanceup(const HSQOBJECT &o, SQUserPointer typetag) {
    // Reports failure as a null pointer and sets no error. Unlike sq_getinstanceup, it does not
    // treat a null tag as a request to skip the check.
    return o._type == OT_INSTANCE && sq_hastag(o._unVal.pInstance, typetag) ? o._unVal.pInstance->up : nullptr;
}

// Attaches a direct function to a native method of the class on top of the stack, which stays
// there. The method must already be registered, because the function is stored on its existing
// native closure.
SQRESULT sqstd_setdirect(HSQUIRRELVM v, const SQChar *name, SQDIRECTFUNCTION fn) {
    SQ_SLOT(o, v, -1);
    if (o._type != OT_CLASS) return sq_fail(v, "the object is not a class");
    SQClass *c = o._unVal.pClass;
    SQObjectPtr key = v->ss->strobj(name), m;
    // Metamethods are kept in their own array, indexed by kind, so the name is compared with the
    // metamethod names first. Only if that finds nothing is it looked up as an ordinary member.
    for (int i = 0; i < MT_COUNT; i++)
        if (sq_rawequal(key, v->ss->metanames[i])) m = c->metamethods[i];
    if (m._type == OT_NULL) c->get(key, m);
    if (m._type != OT_NATIVECLOSURE) return sq_fail(v, "the class has no such native");
    m._unVal.pNativeClosure->direct = fn;
    return SQ_OK;
}

SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize) {
    SQ_SLOT(o, v, idx);
    if (o._type != OT_CLASS) return sq_fail(v, "the object is not a class");
    // Once the class is locked its user data size is fixed. A negative size is stored as 0.
    if (o._unVal.pClass->locked) return sq_fail(v, "the class is locked");
    o._unVal.pClass->udsize = std::max<SQInteger>(udsize, 0);
    return SQ_OK;
}

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase) {
    SQClass *base = nullptr;
    if (hasbase) {
        SQ_CHECKTOP(v, 1);
        SQObjectPtr b = sq_topobj(v);
        if (b._type != OT_CLASS) return sq_fail(v, "invalid base type");
        base = b._unVal.pClass;
    }
    SQObjectPtr c(new SQClass(v->ss, base));
    // Popped only after the new class exists: base is a raw pointer, and by now the stack slot may
    // be the last thing keeping the base class alive.
    if (hasbase) v->pop();
    v->push(c);
    return SQ_OK;
}

SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQObjectPtr c = v->at(idx);
    if (c._type != OT_CLASS) return sq_fail(v, "the object is not a class");
    v->push(SQObjectPtr(SQInstance::make(v->ss, c._unVal.pClass)));
    return SQ_OK;
}

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 2);
    SQObjectPtr c = v->at(idx);
    if (c._type != OT_CLASS) return sq_fail(v, "the object is not a class");
    // Copies of the class, key and value are taken before the pop. After it, a relative idx would
    // name a different slot, and the values might have no other owner.
    SQObjectPtr key = sq_topobj(v, 2), val = sq_topobj(v, 1);
    SQClass *k = c._unVal.pClass;
    v->pop(2);
    // A null key addresses the attributes of the class itself rather than those of a member. The
    // old attributes are pushed before being overwritten, so the caller gets them back in place of
    // the two arguments.
    if (key._type == OT_NULL) {
        v->push(k->attrs);
        k->attrs = val;
        return SQ_OK;
    }
    SQObjectPtr h;
    if (!k->memtab()->get(key, h)) return sq_fail(v, "wrong index");
    // The member table stores a packed integer: the low bit tells fields from class values and the
    // rest is the index. A value of 5 means fields[2], and 4 means classvals[2].
    SQClassMember &m = (h._unVal.nInteger & 1) ? k->fields[(size_t)(h._unVal.nInteger >> 1)]
                                               : k->classvals[(size_t)(h._unVal.nInteger >> 1)];
    v->push(m.attrs);
    m.attrs = val;
    return SQ_OK;
}

// Takes the key off the stack and pushes the attributes in its place; null again means the class
// itself. If the key is not a member, the call fails with the key already popped.
SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 1);
    SQObjectPtr c = v->at(idx);
    if (c._type != OT_CLASS) return sq_fail(v, "the object is not a class");
    SQObjectPtr key = sq_topobj(v);
    SQClass *k = c._unVal.pClass;
    v->pop();
    if (key._type == OT_NULL) {
        v->push(k->attrs);
        return SQ_OK;
    }
    SQObjectPtr h;
    if (!k->memtab()->get(key, h)) return sq_fail(v, "wrong index");
    v->push((h._unVal.nInteger & 1) ? k->fields[(size_t)(h._unVal.nInteger >> 1)].attrs
                                    : k->classvals[(size_t)(h._unVal.nInteger >> 1)].attrs);
    return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQObjectPtr o = v->at(idx);
    if (o._type != OT_INSTANCE) return sq_fail(v, "the object is not a class instance");
    v->push(o._unVal.pInstance->cls);
    return SQ_OK;
}

// Pushes in every case, null for a bad index, so the stack always grows by one. What a value
// yields is decided by sq_weakto.
void sq_weakref(HSQUIRRELVM v, SQInteger idx) {
    if (!sq_validindex(v, idx)) {
        v->push(SQObjectPtr());
        return;
    }
    SQObjectPtr o = v->at(idx);
    v->push(sq_weakto(o));
}

SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t) {
    SQObjectPtr probe;
    probe._type = t;
    static const struct {
        SQObjectType t;
        SQDelegateKind k;
    } map[] = {{OT_TABLE, DL_TABLE},       {OT_ARRAY, DL_ARRAY},         {OT_STRING, DL_STRING},
               {OT_INTEGER, DL_NUMBER},    {OT_FLOAT, DL_NUMBER},        {OT_BOOL, DL_NUMBER},
               {OT_CLOSURE, DL_CLOSURE},   {OT_NATIVECLOSURE, DL_CLOSURE}, {OT_GENERATOR, DL_GENERATOR},
               {OT_THREAD, DL_THREAD},     {OT_CLASS, DL_CLASS},         {OT_INSTANCE, DL_INSTANCE},
               {OT_WEAKREF, DL_WEAKREF}};
    probe._type = OT_NULL;
    // Several types share one delegate: integers, floats and booleans all get the number one, and
    // script and native closures the closure one. Types absent from the table, such as null or
    // userdata, fail.
    for (auto &m : map)
        if (m.t == t) {
            v->push(v->ss->delegates[m.k]);
            return SQ_OK;
        }
    return sq_fail(v, "the type doesn't have a default delegate");
}

// Resolves a handle to the class-side entry, for an instance through its class. The pointer refers
// into the class's vector and is good only until that list changes. Null covers a wrong type, a
// missing class and an index out of range.
static SQClassMember *sq_memberbyhandle(SQVM *v, SQInteger idx, const HSQMEMBERHANDLE *handle) {
    SQObjectPtr &o = v->at(idx);
    SQClass *c = o._type == OT_CLASS ? o._unVal.pClass : o._type == OT_INSTANCE ? o._unVal.pInstance->klass() : nullptr;
    if (!c) return nullptr;
    std::vector<SQClassMember> &list = handle->_static ? c->classvals : c->fields;
    if (handle->_index < 0 || handle->_index >= (SQInteger)list.size()) return nullptr;
    return &list[(size_t)handle->_index];
}

SQRESULT sq_getmemberhandle(HSQUIRRELVM v, SQInteger idx, HSQMEMBERHANDLE *handle) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 1);
    SQObjectPtr c = v->at(idx), key = sq_topobj(v);
    if (c._type != OT_CLASS) return sq_fail(v, "the object is not a class");
    v->pop();
    SQObjectPtr h;
    if (!c._unVal.pClass->memtab()->get(key, h)) return sq_fail(v, "wrong index");
    // Unpacks the same integer that sq_setattributes uses: a value of 7 has the low bit set and
    // gives a non-static handle with index 3. The handle holds no class reference, so it should be
    // used only with objects of the class it came from.
    handle->_static = (h._unVal.nInteger & 1) ? SQFalse : SQTrue;
    handle->_index = h._unVal.nInteger >> 1;
    return SQ_OK;
}

SQRESULT sq_getbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle) {
    SQ_CHECKIDX(v, idx);
    SQObjectPtr o = v->at(idx);
    // Non-static members live in the instance's own value array. Static ones, and handles used on
    // a class, are read from the class entry instead, where a field handle gives the value stored
    // in the class.
    if (o._type == OT_INSTANCE && !handle->_static) {
        SQInstance *inst = o._unVal.pInstance;
        if (handle->_index < 0 || handle->_index >= (SQInteger)inst->nvalues) return sq_fail(v, "wrong handle");
        v->push(inst->values()[handle->_index]);
        return SQ_OK;
    }
    SQClassMember *m = sq_memberbyhandle(v, idx, handle);
    if (!m) return sq_fail(v, "wrong handle");
    v->push(m->val);
    return SQ_OK;
}

SQRESULT sq_setbyhandle(HSQUIRRELVM v, SQInteger idx, const HSQMEMBERHANDLE *handle) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 1);
    SQObjectPtr o = v->at(idx), val = sq_topobj(v);
    // The value is removed before the handle is checked, so it is gone from the stack even when
    // the call fails with "wrong handle".
    v->pop();
    if (o._type == OT_INSTANCE && !handle->_static) {
        SQInstance *inst = o._unVal.pInstance;
        if (handle->_index < 0 || handle->_index >= (SQInteger)inst->nvalues) return sq_fail(v, "wrong handle");
        inst->values()[handle->_index] = val;
        return SQ_OK;
    }
    // Reached for classes and for static members. Through an instance this writes the class's
    // shared entry, so the other instances of the class see the new value.
    SQClassMember *m = sq_memberbyhandle(v, idx, handle);
    if (!m) return sq_fail(v, "wrong handle");
    m->val = val;
    return SQ_OK;
}

// ---------------------------------------------------------------- object manipulation

void sq_pushroottable(HSQUIRRELVM v) { v->push(v->roottable); }
void sq_pushregistrytable(HSQUIRRELVM v) { v->push(v->ss->registry); }
void sq_pushconsttable(HSQUIRRELVM v) { v->push(v->ss->consttable); }

SQRESULT sq_setroottable(HSQUIRRELVM v) {
    SQ_CHECKTOP(v, 1);
    SQObjectPtr t = sq_topobj(v);
    // Null is accepted here, which lets a host drop the root table; sq_setconsttable insists on a
    // table. The root table belongs to this VM, whereas the const table is shared with its friend
    // threads.
    if (t._type != OT_TABLE && t._type != OT_NULL) return sq_fail(v, "invalid type");
    v->roottable = t;
    v->pop();
    return SQ_OK;
}

SQRESULT sq_setconsttable(HSQUIRRELVM v) {
    SQ_CHECKTOP(v, 1);
    SQObjectPtr t = sq_topobj(v);
    if (t._type != OT_TABLE) return sq_fail(v, "invalid type, expected table");
    v->ss->consttable = t;
    v->pop();
    return SQ_OK;
}

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 3);
    // The target is fetched before the pop because idx is usually relative. With table, key, value
    // on the stack and idx = -3, the table sits at -1 once the other two are gone.
    SQObjectPtr self = v->at(idx), key = sq_topobj(v, 2), val = sq_topobj(v, 1);
    if (self._type != OT_TABLE && self._type != OT_CLASS) return sq_fail(v, "invalid type");
    v->pop(2);
    return sq_guard(v, [&] { v->newslot(self, key, val, bstatic != 0, false); });
}

// The key is consumed whether or not the deletion works. The removed value is pushed only on
// request, and not when the VM raises an error.
SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 2);
    SQObjectPtr self = v->at(idx), key = sq_topobj(v);
    if (self._type != OT_TABLE) return sq_fail(v, "the object is not a table");
    v->pop();
    return sq_guard(v, [&] {
        SQObjectPtr r = v->deleteslot(self, key, false);
        if (pushval) v->push(r);
    });
}

SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 2);
    SQObjectPtr self = v->at(idx), key = sq_topobj(v);
    if (self._type != OT_TABLE) return sq_fail(v, "the object is not a table");
    v->pop();
    SQObjectPtr old;
    // Goes straight to the table, bypassing the VM's deleteslot. A missing key is not an error:
    // old stays null, and null is pushed if the caller asked for the value.
    if (self._unVal.pTable->get(key, old)) self._unVal.pTable->remove(key);
    if (pushval) v->push(sq_stored(old));
    return SQ_OK;
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 3);
    SQObjectPtr self = v->at(idx), key = sq_topobj(v, 2), val = sq_topobj(v, 1);
    v->pop(2);
    // Goes through the VM's ordinary assignment, which can raise. By then the key and value are
    // already popped, so the stack is the same after success and failure.
    return sq_guard(v, [&] { v->set(self, key, val, false); });
}

SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 3);
    SQObjectPtr self = v->at(idx), key = sq_topobj(v, 2), val = sq_topobj(v, 1);
    v->pop(2);
    // Checked by hand because the table branch below writes directly to the table. The two
    // arguments have been popped by this point.
    if (key._type == OT_NULL) return sq_fail(v, "null key");
    return sq_guard(v, [&] {
        if (self._type == OT_TABLE) {
            self._unVal.pTable->newslot(key, val);
        } else if (self._type == OT_CLASS) {
            // a class with instances takes no more fields, and Squirrel 3.1 drops them here silently
            if (self._unVal.pClass->accepts(val, false)) v->newslot(self, key, val, false, true);
        } else {
            v->set(self, key, val, true);
        }
    });
}

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 2);
    SQObjectPtr self = v->at(idx), key = sq_topobj(v);
    v->pop();
    return sq_guard(v, [&] {
        SQObjectPtr r;
        // A lookup that raises skips the push, so on failure the key is gone and nothing replaces
        // it.
        v->get(self, key, r, false);
        v->push(r);
    });
}

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 2);
    SQObjectPtr self = v->at(idx), key = sq_topobj(v);
    v->pop();
    return sq_guard(v, [&] {
        SQObjectPtr r;
        // Tables, instances and classes are asked directly. Other types go through the VM's get,
        // with flags that differ from those of sq_get, and the result only says whether the key
        // was found.
        bool found;
        if (self._type == OT_TABLE) found = self._unVal.pTable->get(key, r);
        else if (self._type == OT_INSTANCE) found = self._unVal.pInstance->get(key, r);
        else if (self._type == OT_CLASS) found = self._unVal.pClass->get(key, r);
        else found = v->get(self, key, r, true, false);
        if (!found) v->raise("the index doesn't exist");
        v->push(sq_stored(r)); // a weak reference reads as its target, like any read
    });
}

SQRESULT sq_newmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 3);
    SQObjectPtr self = v->at(idx), key = sq_topobj(v, 3), val = sq_topobj(v, 2), attrs = sq_topobj(v, 1);
    if (self._type != OT_CLASS) return sq_fail(v, "new member only works with classes");
    v->pop(3);
    return sq_guard(v, [&] {
        SQClass *c = self._unVal.pClass;
        // Raising inside the guard has the same effect as sq_fail but leaves the lambda at once.
        // This check comes before the metamethod, so a null key never reaches it.
        if (key._type == OT_NULL) v->raise("null key");
        SQObjectPtr fn = c->metamethods[MT_NEWMEMBER];
        if (fn._type != OT_NULL) {
            SQObjectPtr args[4] = {key, val, attrs, sq_bool(bstatic != 0)};
            // A class with a newmember metamethod takes over completely: it receives key, value,
            // attributes and the static flag, and no member is added here. sq_rawnewmember goes
            // around it.
            v->callvalue(fn, self, args, 4);
            return;
        }
        if (!c->accepts(val, bstatic != 0)) v->raise("trying to modify a class that has already been instantiated");
        c->newmember(key, val, attrs, bstatic != 0);
    });
}

SQRESULT sq_rawnewmember(HSQUIRRELVM v, SQInteger idx, SQBool bstatic) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 3);
    SQObjectPtr self = v->at(idx), key = sq_topobj(v, 3), val = sq_topobj(v, 2), attrs = sq_topobj(v, 1);
    if (self._type != OT_CLASS) return sq_fail(v, "new member only works with classes");
    // Unlike the class check further down, this one runs before the pop, so a null key leaves all
    // three arguments on the stack.
    if (key._type == OT_NULL) return sq_fail(v, "null key");
    v->pop(3);
    if (!self._unVal.pClass->accepts(val, bstatic != 0)) return sq_fail(v, "trying to modify a class that has already been instantiated");
    self._unVal.pClass->newmember(key, val, attrs, bstatic != 0);
    return SQ_OK;
}

static SQArray *sq_arrayat(SQVM *v, SQInteger idx) {
    if (!sq_validindex(v, idx)) return nullptr;
    SQObjectPtr &o = v->at(idx);
    return o._type == OT_ARRAY ? o._unVal.pArray : nullptr;
}

// Appends a copy of the top value, then pops it. On failure the value stays on the stack.
SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx) {
    SQArray *a = sq_arrayat(v, idx);
    if (!a) return sq_fail(v, "the object is not an array");
    SQ_CHECKTOP(v, 1);
    a->values.push_back(sq_topobj(v));
    v->pop();
    return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval) {
    SQArray *a = sq_arrayat(v, idx);
    if (!a) return sq_fail(v, "the object is not an array");
    if (a->values.empty()) return sq_fail(v, "empty array");
    // The copy keeps the element alive after pop_back has removed it from the array, so it can
    // still be pushed.
    SQObjectPtr last = a->values.back();
    a->values.pop_back();
    if (pushval) v->push(last);
    return SQ_OK;
}

// Shrinking drops elements from the end, and growing adds null ones. A negative size is refused,
// since the cast to size_t would turn it into a huge number.
SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize) {
    SQArray *a = sq_arrayat(v, idx);
    if (!a) return sq_fail(v, "the object is not an array");
    if (newsize < 0) return sq_fail(v, "negative size");
    a->values.resize((size_t)newsize);
    return SQ_OK;
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx) {
    SQArray *a = sq_arrayat(v, idx);
    if (!a) return sq_fail(v, "the object is not an array");
    std::reverse(a->values.begin(), a->values.end());
    return SQ_OK;
}

// Closes the gap, so later items move down by one: removing item 1 from a, b, c leaves a, c. The
// removed item is not pushed.
SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx) {
    SQArray *a = sq_arrayat(v, idx);
    if (!a) return sq_fail(v, "the object is not an array");
    if (itemidx < 0 || itemidx >= (SQInteger)a->values.size()) return sq_fail(v, "index out of range");
    a->values.erase(a->values.begin() + itemidx);
    return SQ_OK;
}

SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos) {
    SQArray *a = sq_arrayat(v, idx);
    if (!a) return sq_fail(v, "the object is not an array");
    SQ_CHECKTOP(v, 1);
    // A position equal to the size is allowed and appends. With 3 items, 0 to 3 are valid. On
    // failure the value remains on the stack.
    if (destpos < 0 || destpos > (SQInteger)a->values.size()) return sq_fail(v, "index out of range");
    a->values.insert(a->values.begin() + destpos, sq_topobj(v));
    v->pop();
    return SQ_OK;
}

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 1);
    SQObjectPtr self = v->at(idx), d = sq_topobj(v);
    if (self._type == OT_TABLE) {
        if (d._type != OT_TABLE && d._type != OT_NULL) return sq_failtype(v, self);
        // Follows the chain of the proposed delegate and refuses it if the table itself turns up.
        // If A already delegates to B, giving B the delegate A visits A, then B, and fails.
        // Without this check, code that follows delegates could loop forever.
        for (SQObjectPtr p = d; p._type == OT_TABLE; p = SQObjectPtr(p._unVal.pTable->delegate))
            if (p._unVal.pTable == self._unVal.pTable) return sq_fail(v, "delagate cycle"); // Squirrel 3.1's spelling
        self._unVal.pTable->delegate = d;
    } else if (self._type == OT_USERDATA) {
        // No cycle check is needed: a delegate must be a table or null, so a userdata can never
        // appear in a delegate chain.
        if (d._type != OT_TABLE && d._type != OT_NULL) return sq_fail(v, "invalid type");
        self._unVal.pUserData->delegate = d;
    } else {
        return sq_failtype(v, self);
    }
    v->pop();
    return SQ_OK;
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQObjectPtr self = v->at(idx);
    if (self._type == OT_TABLE) v->push(self._unVal.pTable->delegate);
    else if (self._type == OT_USERDATA) v->push(self._unVal.pUserData->delegate);
    else return sq_fail(v, "wrong type");
    return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQObjectPtr o = v->at(idx);
    return sq_guard(v, [&] { v->push(v->clone(o)); });
}

// On success the value is popped; on failure it stays on the stack.
SQRESULT sq_setfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 1);
    SQObjectPtr fn = v->at(idx), val = sq_topobj(v);
    if (fn._type == OT_CLOSURE) {
        SQClosure *c = fn._unVal.pClosure;
        if (nval >= c->nouters) return sq_fail(v, "invalid free var index");
        // A script closure reaches its free variables through outer objects, so the write goes
        // through the reference and is seen by whoever else holds the same outer. A native closure
        // stores plain values, so its write affects that closure alone.
        c->outers()[nval]._unVal.pOuter->ref() = val;
    } else if (fn._type == OT_NATIVECLOSURE) {
        SQNativeClosure *c = fn._unVal.pNativeClosure;
        if (nval >= c->outers.size()) return sq_fail(v, "invalid free var index");
        c->outers[nval] = val;
    } else {
        return sq_fail(v, "invalid type");
    }
    v->pop();
    return SQ_OK;
}

// Returns the variable's name and pushes its value. A null result means nothing was pushed, so
// callers should pop only after a non-null one.
const SQChar *sq_getfreevariable(HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger nval) {
    if (!sq_validindex(v, idx)) return nullptr;
    SQObjectPtr fn = v->at(idx);
    if (fn._type == OT_CLOSURE) {
        SQClosure *c = fn._unVal.pClosure;
        if (nval >= c->nouters) return nullptr;
        v->push(c->outers()[nval]._unVal.pOuter->ref());
        return c->fp()->outers[nval].name._unVal.pString->val;
    }
    if (fn._type == OT_NATIVECLOSURE) {
        SQNativeClosure *c = fn._unVal.pNativeClosure;
        if (nval >= c->outers.size()) return nullptr;
        v->push(c->outers[nval]);
        // Native closures keep values without names, so this fixed text stands in for one.
        return "@NATIVE";
    }
    return nullptr;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQ_CHECKTOP(v, 1);
    SQObjectPtr o = v->at(idx), iter = sq_topobj(v), key, val;
    // Generators are refused up front, before foreachnext is asked to advance one.
    if (o._type == OT_GENERATOR) return sq_fail(v, "cannot iterate a generator");
    bool more = false;
    SQRESULT r = sq_guard(v, [&] { more = v->foreachnext(o, iter, key, val); });
    if (SQ_FAILED(r)) return r;
    // The end of the iteration also returns SQ_ERROR, but sets no error and leaves the stack
    // untouched, so a loop can simply run while the call succeeds.
    if (!more) return SQ_ERROR;
    // The iterator is updated in place, with key and value pushed above it. The caller must pop
    // those two before the next call so that the iterator is on top again.
    v->stack[(size_t)v->top - 1] = iter;
    v->push(key);
    v->push(val);
    return SQ_OK;
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQObjectPtr o = v->at(idx);
    if (o._type != OT_WEAKREF) return sq_fail(v, "the object must be a weakref");
    v->push(o._unVal.pWeakRef->obj);
    return SQ_OK;
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx) {
    SQ_CHECKIDX(v, idx);
    SQObjectPtr o = v->at(idx);
    if (o._type == OT_TABLE) o._unVal.pTable->clear();
    else if (o._type == OT_ARRAY) o._unVal.pArray->values.clear();
    else return sq_fail(v, "clear only works on table and array");
    return SQ_OK;
}

// ---------------------------------------------------------------- calls

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror) {
    if (params < 1 || sq_gettop(v) < params + 1) return sq_fail(v, "not enough parameters in the stack");
    // The first parameter's position, with the closure right below it. With top = 10 and 3
    // parameters, base is 7 and the closure is in slot 6. At least one parameter is required: the
    // call's this value.
    SQInteger base = v->top - params;
    SQObjectPtr closure = v->stack[(size_t)base - 1];
    // Saved because calls nest: a native running inside a reporting call may start a silent one,
    // and the outer setting has to return afterwards.
    bool savedraise = v->raiseerror;
    bool fromhost = v->frames.empty();
    v->raiseerror = raiseerror != 0;
    SQRESULT r = sq_guard(v, [&] {
        try {
            v->call(base, params, true);
        } catch (SQException &e) {
            // errors raised by natives called straight from the host reach here unreported (a native's
            // own calls leave the report to the script frames the error passes through)
            if (fromhost && !v->errornotified && v->raiseerror && v->traps.empty()) v->callerrorhandler(e.value);
            throw;
        }
    });
    v->raiseerror = savedraise;
    v->errornotified = false;
    // A suspended call still needs its frames and stack slots, so the cleanup below must not run.
    if (v->suspendrequest) return SQ_OK; // the result arrives with sq_wakeupvm
    SQObjectPtr ret;
    // Copied before settop discards it. In the example above, the top drops to 6, the closure goes
    // back into slot 6 and the result, if wanted, into slot 7. The parameters are gone on success
    // and failure, and the closure remains.
    if (SQ_SUCCEEDED(r)) ret = sq_topobj(v);
    v->settop(base - 1);
    v->push(closure);
    if (SQ_SUCCEEDED(r) && retval) v->push(ret);
    return r;
}

SQRESULT sq_getcallee(HSQUIRRELVM v) {
    if (v->frames.empty()) return sq_fail(v, "no closure in the calls stack");
    v->push(v->frames.back().closure);
    return SQ_OK;
}

// Only records the error and returns SQ_ERROR; nothing is thrown here. A native is meant to return
// this result to its caller. A null message makes the error value null.
SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar *err) {
    v->lasterror = err ? v->ss->strobj(err) : SQObjectPtr();
    return SQ_ERROR;
}

SQRESULT sq_throwobject(HSQUIRRELVM v) {
    SQ_CHECKTOP(v, 1);
    v->lasterror = sq_topobj(v);
    v->pop();
    return SQ_ERROR;
}

void sq_reseterror(HSQUIRRELVM v) { v->lasterror.null(); }

SQRESULT sq_getlasterror(HSQUIRRELVM v) {
    v->push(v->lasterror);
    return SQ_OK;
}

// ---------------------------------------------------------------- raw objects

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT *po) {
    // Copies the raw object without taking a reference. To use it after the stack slot is gone,
    // the host must call sq_addref on it.
    SQ_SLOT(o, v, idx);
    *po = o;
    return SQ_OK;
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj) { v->push(obj); }

// API references live in a table: object -> count, so the collector sees them as held.
void sq_addref(HSQUIRRELVM v, HSQOBJECT *po) {
    if (!ISREFCOUNTED(po->_type)) return;
    SQTable *refs = v->ss->refs._unVal.pTable;
    SQObjectPtr n;
    refs->get(*po, n);
    // A first reference starts the count at 1, and later ones add to it. Values that are not
    // reference counted need no entry and are skipped.
    refs->newslot(*po, SQObjectPtr(n._type == OT_INTEGER ? n._unVal.nInteger + 1 : (SQInteger)1));
}

SQBool sq_release(HSQUIRRELVM v, HSQOBJECT *po) {
    if (!ISREFCOUNTED(po->_type)) return SQTrue;
    SQTable *refs = v->ss->refs._unVal.pTable;
    SQObjectPtr n;
    if (!refs->get(*po, n)) return SQTrue;
    // True means the host holds no reference through this table any more. After two sq_addref
    // calls the first release leaves 1 and returns false; the second removes the entry and returns
    // true. An object that was never added also returns true.
    if (n._unVal.nInteger > 1) {
        refs->set(*po, SQObjectPtr(n._unVal.nInteger - 1));
        return SQFalse;
    }
    refs->remove(*po);
    return SQTrue;
}

// Reports the references taken with sq_addref, not those held by the stack, tables or other script
// objects.
SQUnsignedInteger sq_getrefcount(HSQUIRRELVM v, HSQOBJECT *po) {
    if (!ISREFCOUNTED(po->_type)) return 0;
    SQObjectPtr n;
    v->ss->refs._unVal.pTable->get(*po, n);
    return n._type == OT_INTEGER ? (SQUnsignedInteger)n._unVal.nInteger : 0;
}

// Clears the handle only and releases nothing, so a reference taken with sq_addref must be given
// back with sq_release first.
void sq_resetobject(HSQOBJECT *po) {
    po->_type = OT_NULL;
    po->_unVal.raw = 0;
}

const SQChar *sq_objtostring(const HSQOBJECT *o) { return o->_type == OT_STRING ? o->_unVal.pString->val : nullptr; }
SQBool sq_objtobool(const HSQOBJECT *o) { return sq_isfalse(*o) ? SQFalse : SQTrue; }

// Converts numbers and booleans as sq_getinteger does, but has no way to report failure: other
// types read as 0.
SQInteger sq_objtointeger(const HSQOBJECT *o) {
    if (o->_type == OT_INTEGER || o->_type == OT_BOOL) return o->_unVal.nInteger;
    if (o->_type == OT_FLOAT) return (SQInteger)o->_unVal.fFloat;
    return 0;
}

SQFloat sq_objtofloat(const HSQOBJECT *o) {
    if (o->_type == OT_INTEGER || o->_type == OT_BOOL) return (SQFloat)o->_unVal.nInteger;
    if (o->_type == OT_FLOAT) return o->_unVal.fFloat;
    return 0;
}

SQUserPointer sq_objtouserpointer(const HSQOBJECT *o) {
    return o->_type == OT_USERPOINTER ? o->_unVal.pUserPointer : nullptr;
}

// ---------------------------------------------------------------- GC

SQInteger sq_collectgarbage(HSQUIRRELVM v) { return v->ss->collect(); }

SQRESULT sq_resurrectunreachable(HSQUIRRELVM v) {
    std::vector<SQObjectPtr> found;
    // The collector puts the unreachable objects into found, whose smart pointers keep them alive
    // until the array takes them over. With none found, null is pushed instead of an empty array.
    v->ss->collect(&found);
    if (found.empty()) {
        v->push(SQObjectPtr());
        return SQ_OK;
    }
    SQArray *a = new (v->ss) SQArray(v->ss, 0);
    SQObjectPtr ao(a);
    a->values.assign(found.begin(), found.end());
    v->push(ao);
    return SQ_OK;
}

// ---------------------------------------------------------------- debug

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos *si) {
    SQInteger n = (SQInteger)v->frames.size() - 1 - level;
    if (level < 0 || n < 0) return SQ_ERROR;
    const SQCallInfo &ci = v->frames[(size_t)n];
    // These defaults describe a native frame: source "NATIVE" and line -1. Script frames replace
    // what they know, and a native closure supplies at most its name.
    si->funcname = "unknown";
    si->source = "NATIVE";
    si->line = -1;
    if (ci.closure._type == OT_CLOSURE) {
        SQFunctionProto *p = ci.closure._unVal.pClosure->fp();
        if (p->name._type == OT_STRING) si->funcname = p->name._unVal.pString->val;
        if (p->source._type == OT_STRING) si->source = p->source._unVal.pString->val;
        si->line = v->currentline(ci);
    } else if (ci.closure._type == OT_NATIVECLOSURE) {
        SQNativeClosure *nc = ci.closure._unVal.pNativeClosure;
        if (nc->name._type == OT_STRING) si->funcname = nc->name._unVal.pString->val;
    }
    return SQ_OK;
}

const SQChar *sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx) {
    SQInteger n = (SQInteger)v->frames.size() - 1 - (SQInteger)level;
    if (n < 0) return nullptr;
    const SQCallInfo &ci = v->frames[(size_t)n];
    if (ci.closure._type != OT_CLOSURE) return nullptr;
    SQClosure *c = ci.closure._unVal.pClosure;
    SQFunctionProto *p = c->fp();
    // The saved pc is already past the instruction being run, so one is subtracted to get the
    // instruction whose live variables are wanted.
    SQInteger pc = (SQInteger)(ci.pc - p->code.data()) - 1;
    // Free variables are numbered first, followed by the live locals. With 2 free variables, idx 3
    // becomes 1 and names the second live local. A non-null result means the value was pushed.
    if (idx < p->outers.size()) {
        v->push(c->outers()[idx]._unVal.pOuter->ref());
        return p->outers[idx].name._unVal.pString->val;
    }
    idx -= p->outers.size();
    for (const SQLocalVarInfo &l : p->locals) {
        // Both ends of a variable's range count as live. Skipped entries use up no number, so idx
        // counts only what is visible at this instruction.
        if (l.startpc > pc || l.endpc < pc || l.name._unVal.pString->val[0] == '#') continue; // compiler temporaries
        if (idx-- == 0) {
            v->push(v->stack[(size_t)(ci.base + l.slot)]);
            return l.name._unVal.pString->val;
        }
    }
    return nullptr;
}

void sq_setdebughook(HSQUIRRELVM v) {
    if (sq_gettop(v) < 1) return;
    // Script and native hooks are passed to sethook together, with the other one empty here and in
    // sq_setnativedebughook. Pushing null before this call passes no hook of either kind.
    v->sethook(sq_topobj(v), nullptr);
    v->pop();
}

void sq_setnativedebughook(HSQUIRRELVM v, SQDEBUGHOOK hook) {
    v->sethook(SQObjectPtr(), hook);
}

// ---------------------------------------------------------------- generators and suspension

SQRESULT sq_resume(HSQUIRRELVM v, SQBool retval, SQBool raiseerror) {
    SQ_CHECKTOP(v, 1);
    // The copy keeps the generator alive while its code runs. It is not popped: afterwards it
    // still lies on the stack, with the result above it if retval is set.
    SQObjectPtr g = sq_topobj(v);
    if (g._type != OT_GENERATOR) return sq_fail(v, "only generators can be resumed");
    bool saved = v->raiseerror;
    v->raiseerror = raiseerror != 0;
    SQObjectPtr r;
    SQRESULT res = sq_guard(v, [&] { r = v->resumegenerator(g._unVal.pGenerator); });
    // Restored on both outcomes, before the result is looked at, as in sq_call.
    v->raiseerror = saved;
    if (SQ_SUCCEEDED(res) && retval) v->push(r);
    return res;
}

// A native returns this to suspend the VM; sq_call then returns and sq_wakeupvm continues.
SQRESULT sq_suspendvm(HSQUIRRELVM v) {
    if (v->nativedepth != 2) return sq_fail(v, "cannot suspend through native calls/metamethods");
    // This flag is what separates a suspension from a real failure, since the native returns
    // SQ_ERROR in both cases. sq_call tests it to leave the stack alone.
    v->suspendrequest = true;
    v->suspendvalue.null();
    return SQ_ERROR;
}

SQRESULT sq_wakeupvm(HSQUIRRELVM v, SQBool resumedret, SQBool retval, SQBool raiseerror, SQBool throwerror) {
    // Accepts only a VM that is really suspended with frames still waiting.
    if (!v->suspendrequest || v->frames.empty()) return sq_fail(v, "cannot resume a vm that is not running any code");
    SQObjectPtr wake;
    if (resumedret && sq_gettop(v) > 0) {
        // The value handed to the script is taken off the stack before the stack is cut back to
        // the suspension point.
        wake = sq_topobj(v);
        v->pop();
    }
    v->suspendrequest = false;
    v->state = SQ_VMSTATE_RUNNING;
    // Read now because the frames are gone once the code has finished. It is where the stack must
    // end up after the outermost frame.
    SQInteger target = v->frames[0].target;
    bool saved = v->raiseerror;
    v->raiseerror = raiseerror != 0;
    SQRESULT r = sq_guard(v, [&] {
        v->settop(v->suspendtarget);
        // Placed at the suspension point, where the suspended native call's result is expected, so
        // the script sees it as that call's return value. Without resumedret it is null.
        v->push(wake);
        if (throwerror) {
            // Asks the VM to throw the current last error at the suspension point, so that the
            // script's own handlers get a chance to catch it.
            v->pendingthrow = true;
            v->pendingerror = v->lasterror;
        }
        v->execute(0);
    });
    v->raiseerror = saved;
    v->errornotified = false;
    // The code may suspend again. Its frames and stack are then kept for the next sq_wakeupvm, and
    // no result is pushed yet.
    if (v->suspendrequest) {
        v->state = SQ_VMSTATE_SUSPENDED;
        return SQ_OK;
    }
    v->state = SQ_VMSTATE_IDLE;
    if (SQ_FAILED(r)) {
        // After a failure the leftover frames are dropped and the stack is cut back, so that the
        // VM can be called again from the host.
        v->frames.clear();
        v->settop(target);
        return r;
    }
    // Copied before settop removes it, then pushed at the restored top only if the caller wants
    // it.
    SQObjectPtr ret = sq_topobj(v);
    v->settop(target);
    if (retval) v->push(ret);
    return SQ_OK;
}
