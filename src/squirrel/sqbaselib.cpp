// Base library: global functions (print, array, type...) and the default delegate of every type.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "sqvm.h"

namespace {

using Native = SQInteger (*)(HSQUIRRELVM);

// One row of a registration list. The counts include `this`: a positive nparams is exact, a
// negative one is a minimum (-2 asks for `this` and at least one argument) and 0 turns the check
// off. A null mask means that no argument types are checked. A row with a null name ends the list.
struct Reg {
    const char *name;
    Native fn;
    SQInteger nparams;
    const char *mask;
};

// Counts `this` as well, so a call such as print(x) gives 2, and an optional argument i is present
// when nargs(v) >= i.
SQInteger nargs(SQVM *v) { return sq_gettop(v); }
// Index 1 is `this` and script arguments start at 2. The result refers to the stack slot itself,
// so natives that call back into scripts copy what they need first.
SQObjectPtr &arg(SQVM *v, SQInteger i) { return v->at(i); }

// The native convention is 1 for a result on top of the stack, 0 for no result and SQ_ERROR for a
// failure, so the push and the 1 belong together.
SQInteger ret(SQVM *v, const SQObject &o) {
    v->push(o);
    return 1;
}

// Formats into a fixed buffer, where vsnprintf cuts a message longer than 511 characters. The
// result is the error code, so that natives can write `return fail(...)`.
SQInteger fail(SQVM *v, const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return sq_throwerror(v, buf);
}

// Runs engine code that may raise, returning the native result convention.
template <class F> SQInteger guarded(SQVM *v, F f) {
    try {
        return f();
    } catch (SQException &e) {
        // The exception must not leave the native, so its value moves to lasterror, where the
        // SQ_ERROR convention expects to find it.
        v->lasterror = e.value;
        return SQ_ERROR;
    }
}

// Passes the length explicitly, so zero bytes inside the text are kept.
SQObjectPtr str(SQVM *v, const std::string &s) { return v->ss->strobj(s.data(), (SQInteger)s.size()); }

// Natives whose whole work is a shortcut the engine may run without a frame (SQNativeClosure::direct):
// the native runs the same function on its arguments (their types checked as declared).
bool number_tofloat_direct(const SQObject *args, SQInteger, SQObject *r) {
    // args[0] is `this`, because direct_native passes the address of stack slot 1.
    const SQObject &o = args[0];
    r->_type = OT_FLOAT;
    // Clears the whole union first, so that no stale bytes stay beside the float if it is narrower
    // than the other members.
    r->_unVal.raw = 0;
    // The delegate's mask also admits booleans. They take the integer branch, so true becomes 1.0.
    r->_unVal.fFloat = o._type == OT_FLOAT ? o._unVal.fFloat : (SQFloat)o._unVal.nInteger;
    return true;
}

bool number_tointeger_direct(const SQObject *args, SQInteger, SQObject *r) {
    const SQObject &o = args[0];
    r->_type = OT_INTEGER;
    // The cast drops the fraction toward zero: 3.9 gives 3 and -3.9 gives -3.
    r->_unVal.nInteger = o._type == OT_FLOAT ? (SQInteger)o._unVal.fFloat : o._unVal.nInteger;
    return true;
}

bool len_direct(const SQObject *args, SQInteger, SQObject *r) {
    const SQObject &o = args[0];
    r->_type = OT_INTEGER;
    // The default branch reads the value as an array without testing for it. That holds because
    // `len` is registered with the masks "s", "t" and "a"; a further type needs its own case here.
    switch (o._type) {
    case OT_STRING: r->_unVal.nInteger = o._unVal.pString->len; break;
    case OT_TABLE: r->_unVal.nInteger = o._unVal.pTable->count; break;
    default: r->_unVal.nInteger = (SQInteger)o._unVal.pArray->values.size(); break;
    }
    return true;
}

// Turns a direct function into an ordinary native, so both ways of running it share one body. F
// reads its arguments as a plain C array, which relies on the stack slots being contiguous, and it
// must fill in both the type and the value of r, which starts uninitialized.
template <SQDIRECTFUNCTION F> SQInteger direct_native(HSQUIRRELVM v) {
    SQObject r;
    F(&arg(v, 1), nargs(v), &r);
    return ret(v, r);
}

// Pairs each direct_native instantiation with the function it wraps. reg compares these pointers
// with the fn of each row, so a new shortcut has to be listed here as well as in its delegate.
// Without an entry here the native still works, but reg sets no shortcut for it.
const struct {
    Native fn;
    SQDIRECTFUNCTION direct;
} kDirects[] = {{direct_native<number_tofloat_direct>, number_tofloat_direct},
                {direct_native<number_tointeger_direct>, number_tointeger_direct},
                {direct_native<len_direct>, len_direct}};

// Creates a native closure for each row and stores it in t under the row's name. The closure stays
// on v's stack while its shortcut, parameter check and name are set, and the pop after newslot
// leaves the stack as it was.
void reg(SQVM *v, SQTable *t, const Reg *list) {
    for (const Reg *r = list; r->name; r++) {
        sq_newclosure(v, r->fn, 0);
        for (const auto &d : kDirects)
            if (d.fn == r->fn) v->stack[(size_t)v->top - 1]._unVal.pNativeClosure->direct = d.direct;
        sq_setparamscheck(v, r->nparams, r->mask);
        sq_setnativeclosurename(v, -1, r->name);
        // stack[top - 1] is the closure pushed at the start of this round; the setters in between
        // leave it on top.
        t->newslot(v->ss->strobj(r->name), v->stack[(size_t)v->top - 1]);
        v->pop();
    }
}

// ---------------------------------------------------------------- global functions

void printto(SQVM *v, SQPRINTFUNCTION f) {
    // tostring can run script code that raises, which is why both callers wrap this function in
    // guarded.
    SQObjectPtr s = v->tostring(arg(v, 2));
    // The text goes in as an argument and not as the format, so a '%' in it is printed as it
    // stands. Without a print function set, the output is dropped.
    if (f) f(v, "%s", s._unVal.pString->val);
}

SQInteger base_print(HSQUIRRELVM v) {
    return guarded(v, [&] {
        printto(v, v->ss->printfn);
        return (SQInteger)0;
    });
}

SQInteger base_error(HSQUIRRELVM v) {
    return guarded(v, [&] {
        printto(v, v->ss->errorfn);
        return (SQInteger)0;
    });
}

// A native about to make `elements` new elements pays for them first: a budgeted script that cannot pay
// stops before the memory is taken.
void prepay(SQVM *v, SQInteger elements) {
    // A negative budget marks a script without a limit, which pays nothing.
    if (v->budget < 0) return;
    v->charge(elements);
    // The charge alone does not end the script here; a budget found at 0 after it does, before the
    // caller allocates.
    if (v->budget == 0) v->stop();
}

SQInteger base_array(HSQUIRRELVM v) {
    // The mask lets a float through, and its fraction is dropped: array(2.9) makes 2 elements.
    SQInteger n = arg(v, 2)._type == OT_INTEGER ? arg(v, 2)._unVal.nInteger : (SQInteger)arg(v, 2)._unVal.fFloat;
    if (n < 0) return fail(v, "negative size");
    // The largest size accepted is 1 << 28, or 268435456 elements. Both range checks come before
    // prepay, so a refused size costs the script nothing.
    if (n > (1 << 28)) return fail(v, "not enough memory");
    prepay(v, n);
    SQArray *a = new (v->ss) SQArray(v->ss, n);
    SQObjectPtr o(a);
    // Each element receives the same value. A table passed as the fill is therefore shared by all
    // of them and not cloned.
    if (nargs(v) > 2)
        for (SQObjectPtr &e : a->values) e = arg(v, 3);
    return ret(v, o);
}

// Handlers and hooks are functions or null; anything else is ignored.
bool ishandler(const SQObject &o) {
    return o._type == OT_CLOSURE || o._type == OT_NATIVECLOSURE || o._type == OT_NULL;
}

// A value that is neither a function nor null leaves the current handler in place and raises no
// error. Null removes the handler.
SQInteger base_seterrorhandler(HSQUIRRELVM v) {
    if (ishandler(arg(v, 2))) v->errorhandler = arg(v, 2);
    return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v) {
    if (!ishandler(arg(v, 2))) return 0;
    v->sethook(arg(v, 2), nullptr);
    return 0;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v) {
    v->ss->debuginfo = !sq_isfalse(arg(v, 2));
    return 0;
}

SQInteger base_callee(HSQUIRRELVM v) {
    // The innermost frame belongs to callee itself, so the function that called it is the second
    // from the end. With fewer than two frames there is no such caller.
    if (v->frames.size() < 2) return fail(v, "no closure in the calls stack");
    return ret(v, v->frames[v->frames.size() - 2].closure);
}

SQInteger base_getroottable(HSQUIRRELVM v) { return ret(v, v->roottable); }
SQInteger base_getconsttable(HSQUIRRELVM v) { return ret(v, v->ss->consttable); }

SQInteger base_setroottable(HSQUIRRELVM v) {
    // Takes its own reference to the old table before the assignment replaces it, since the old
    // one is the result.
    SQObjectPtr old = v->roottable;
    // Null is accepted here, so a script can leave the thread without a root table; setconsttable
    // insists on a table.
    if (arg(v, 2)._type != OT_TABLE && arg(v, 2)._type != OT_NULL) return fail(v, "ivalid type");
    v->roottable = arg(v, 2);
    return ret(v, old);
}

SQInteger base_setconsttable(HSQUIRRELVM v) {
    SQObjectPtr old = v->ss->consttable;
    if (arg(v, 2)._type != OT_TABLE) return fail(v, "ivalid type, expected table");
    v->ss->consttable = arg(v, 2);
    return ret(v, old);
}

SQInteger base_assert(HSQUIRRELVM v) {
    if (sq_isfalse(arg(v, 2))) return sq_throwerror(v, "assertion failed");
    return 0;
}

SQInteger base_compilestring(HSQUIRRELVM v) {
    // The mask ".ss" has already made sure that a third argument is a string, so pString can be
    // read without a test.
    const char *name = nargs(v) > 2 ? arg(v, 3)._unVal.pString->val : "unnamedbuffer";
    SQString *src = arg(v, 2)._unVal.pString;
    // On success the compiled function is left on top of the stack, and returning 1 hands it to
    // the script. It is compiled but not run.
    if (SQ_FAILED(sq_compilebuffer(v, src->val, src->len, name, SQFalse))) return SQ_ERROR;
    return 1;
}

// A collection visits every object: a budgeted script pays for each.
void charge_collection(SQVM *v) {
    if (v->budget < 0) return;
    // The cost is 8 units for each collectable object alive before the collection starts, so 1000
    // objects cost 8000.
    v->charge((SQInteger)v->ss->ncollectables * 8);
}

SQInteger base_collectgarbage(HSQUIRRELVM v) {
    charge_collection(v);
    return ret(v, SQObjectPtr(v->ss->collect()));
}

// Hands the objects that the collection found unreachable back to the script in an array, or null
// when there were none. The array is created after the collection, so it cannot be among the
// objects found.
SQInteger base_resurrectunreachable(HSQUIRRELVM v) {
    charge_collection(v);
    std::vector<SQObjectPtr> found;
    v->ss->collect(&found);
    if (found.empty()) return ret(v, SQObjectPtr());
    SQArray *a = new (v->ss) SQArray(v->ss, 0);
    SQObjectPtr ao(a);
    a->values.assign(found.begin(), found.end());
    return ret(v, ao);
}

SQInteger base_type(HSQUIRRELVM v) { return ret(v, str(v, sq_typename(arg(v, 2)._type))); }

// The frame at level (0: the innermost, a native call included) of thread t as a table, or null.
SQInteger intarg(SQVM *v, SQInteger i) {
    // Drops the fraction of a float, so 2.7 reads as 2. The type is not checked here: anything but
    // a float is read as an integer, so callers depend on an 'n' in their mask.
    const SQObjectPtr &o = arg(v, i);
    return o._type == OT_FLOAT ? (SQInteger)o._unVal.fFloat : o._unVal.nInteger;
}

// Builds its result on v while it inspects t. The two are the same for getstackinfos and differ
// when a thread object is asked about its own frames.
SQInteger stackinfos(SQVM *v, SQVM *t, SQInteger level) {
    SQStackInfos si{"unknown", "unknown", 0};
    // Squirrel 3.1 reads a negative level as an empty frame past the top one, except the most negative,
    // which wraps around to the top frame (without its locals) when there is one
    if (level == INT64_MIN) sq_stackinfos(t, 0, &si);
    else if (level >= 0 && SQ_FAILED(sq_stackinfos(t, level, &si))) return ret(v, SQObjectPtr());
    SQTable *tab = new (v->ss) SQTable(v->ss);
    // The reference keeps the table alive while the strings and the second table are being
    // allocated.
    SQObjectPtr to(tab);
    tab->newslot(str(v, "func"), str(v, si.funcname));
    tab->newslot(str(v, "src"), str(v, si.source));
    tab->newslot(str(v, "line"), SQObjectPtr(si.line));
    SQTable *locals = new (v->ss) SQTable(v->ss);
    SQObjectPtr lo(locals);
    // Local indexes run upward until sq_getlocal returns null. The test of level keeps a negative
    // one from being cast to a huge unsigned level.
    for (SQUnsignedInteger i = 0; level >= 0; i++) {
        const char *name = sq_getlocal(t, (SQUnsignedInteger)level, i);
        if (!name) break;
        // sq_getlocal has pushed the local's value onto t's stack. It is read from the top and
        // popped again, so the inspected thread's stack ends up unchanged.
        locals->newslot(str(v, name), t->stack[(size_t)t->top - 1]);
        t->pop();
    }
    tab->newslot(str(v, "locals"), lo);
    return ret(v, to);
}

SQInteger base_getstackinfos(HSQUIRRELVM v) { return stackinfos(v, v, intarg(v, 2)); }

SQInteger base_newthread(HSQUIRRELVM v) {
    // Copied before sq_newthread pushes the new thread onto the stack that the argument lives on.
    SQObjectPtr fn = arg(v, 2);
    HSQUIRRELVM t = sq_newthread(v, 16);
    // The function becomes slot 0 of the new thread's stack, which is where thread_run looks for
    // it. The thread object itself is already on top of v's stack and is the result.
    t->push(fn);
    return 1;
}

SQInteger base_suspend(HSQUIRRELVM v) {
    // The main thread has no caller that could receive the suspended value or wake it up.
    if (v->ss->mainvm == v) return fail(v, "cannot suspend the main thread");
    // Any depth other than 2 means that a native call or a metamethod lies between this call and
    // the thread's own code, and a suspension cannot pass through it.
    if (v->nativedepth != 2) return fail(v, "cannot suspend through native calls/metamethods");
    // Nothing stops here: the native only records the request and its value. Once control is back
    // in thread_run, that function sees the flag and turns the value into the result of call or
    // wakeup.
    v->suspendrequest = true;
    v->suspendvalue = arg(v, nargs(v)); // the last argument ('this' without any)
    return 0;
}

SQInteger base_dummy(HSQUIRRELVM) { return 0; }

// The masks do real work: the natives read union members such as pString or pArray without looking
// at the type, so loosening a mask means adding a check to the function. In a mask '.' admits any
// type, and each position stands for one argument, starting with `this`. The entries with 0
// parameters check no count at all, which closure_acallwith relies on for callee.
const Reg kBaseFuncs[] = {
    {"print", base_print, 2, nullptr},
    {"error", base_error, 2, nullptr},
    {"array", base_array, -2, ".n"},
    {"seterrorhandler", base_seterrorhandler, 2, nullptr},
    {"setdebughook", base_setdebughook, 2, nullptr},
    {"enabledebuginfo", base_enabledebuginfo, 2, nullptr},
    {"callee", base_callee, 0, nullptr},
    {"getroottable", base_getroottable, 1, nullptr},
    {"setroottable", base_setroottable, 2, nullptr},
    {"getconsttable", base_getconsttable, 1, nullptr},
    {"setconsttable", base_setconsttable, 2, nullptr},
    {"assert", base_assert, 2, nullptr},
    {"compilestring", base_compilestring, -2, ".ss"},
    {"collectgarbage", base_collectgarbage, 0, nullptr},
    {"resurrectunreachable", base_resurrectunreachable, 0, nullptr},
    {"type", base_type, 2, nullptr},
    {"getstackinfos", base_getstackinfos, 2, ".n"},
    {"newthread", base_newthread, 2, ".c"},
    {"suspend", base_suspend, -1, nullptr},
    {"dummy", base_dummy, 0, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- shared delegate functions

SQInteger d_weakref(HSQUIRRELVM v) {
    sq_weakref(v, 1);
    return 1;
}

SQInteger d_tostring(HSQUIRRELVM v) {
    // Converting the value may run a script's own _tostring, whose error has to come back as a
    // native error.
    return guarded(v, [&] { return ret(v, v->tostring(arg(v, 1))); });
}

SQInteger number_tochar(HSQUIRRELVM v) {
    const SQObjectPtr &o = arg(v, 1);
    // Keeps the low byte of the number: 321 is 256 + 65 and so gives "A".
    char c = (char)(o._type == OT_FLOAT ? (SQInteger)o._unVal.fFloat : o._unVal.nInteger);
    // The explicit length of 1 makes the number 0 a string of one zero byte and not an empty one.
    return ret(v, v->ss->strobj(&c, 1));
}

const Reg kNumberDelegate[] = {
    {"tofloat", direct_native<number_tofloat_direct>, 1, "n|b"},   {"tostring", d_tostring, 1, "."},
    {"tointeger", direct_native<number_tointeger_direct>, 1, "n|b"}, {"tochar", number_tochar, 1, "n|b"},
    {"weakref", d_weakref, 1, nullptr},     {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- string

SQString *self_string(SQVM *v) { return arg(v, 1)._unVal.pString; }

// A number from the start of a string: a float when a '.' (or, below base 14, an 'e') appears anywhere
// in it, else an integer in the given base (cut to an int, as the C library sees it); false when no
// digits lead the string.
bool str2num(const char *s, SQInteger base, SQObjectPtr &res) {
    // From base 14 on, 'e' is a digit. "1e3" is therefore the float 1000 in base 10 but the
    // integer 483 in base 16. The letter counts wherever it stands: "12 apples" is parsed as the
    // float 12.0, which tointeger then turns back into 12.
    bool isfloat = strchr(s, '.') || (base < 14 && (strchr(s, 'e') || strchr(s, 'E')));
    char *end;
    if (isfloat) {
        SQFloat f = (SQFloat)strtod(s, &end);
        res = SQObjectPtr(f);
    } else {
        // the C library answers 0 to a base it does not know, without looking at the text
        int cbase = (int)base;
        // Base 0 is let through, and strtoll then picks the base from the prefix, so "0x10" gives
        // 16. An unknown base such as 1 or 40 succeeds with 0 even for "abc".
        if (cbase < 0 || cbase == 1 || cbase > 36) {
            res = SQObjectPtr((SQInteger)0);
            return true;
        }
        // A number too large for the type does not fail: strtoll answers with the nearest limit.
        res = SQObjectPtr((SQInteger)strtoll(s, &end, cbase));
    }
    // end stays at s when nothing could be parsed. "abc" therefore fails in base 10, while "12abc"
    // succeeds with 12.
    return end != s;
}

SQInteger string_tonumber(HSQUIRRELVM v, bool tofloat) {
    SQInteger base = 10;
    // tofloat does not read a base; its strings are parsed with base 10.
    if (!tofloat && nargs(v) > 1) sq_getinteger(v, 2, &base);
    SQObjectPtr r;
    if (!str2num(self_string(v)->val, base, r)) return fail(v, "cannot convert the string");
    // str2num chooses the type from the text and not from the caller, so either kind may need
    // converting: "12".tofloat() gives 12.0 and "3.7".tointeger() gives 3.
    if (tofloat) return ret(v, SQObjectPtr(r._type == OT_FLOAT ? r._unVal.fFloat : (SQFloat)r._unVal.nInteger));
    return ret(v, r._type == OT_FLOAT ? SQObjectPtr((SQInteger)r._unVal.fFloat) : r);
}
SQInteger string_tointeger(HSQUIRRELVM v) { return string_tonumber(v, false); }
SQInteger string_tofloat(HSQUIRRELVM v) { return string_tonumber(v, true); }

// Resolves the optional (start, end) arguments: negative values count from the end.
SQInteger slicebounds(SQVM *v, SQInteger len, SQInteger &start, SQInteger &end) {
    // The defaults cover the whole sequence, and an argument that is absent leaves its bound
    // alone.
    start = 0;
    end = len;
    if (nargs(v) > 1) sq_getinteger(v, 2, &start);
    if (nargs(v) > 2) sq_getinteger(v, 3, &end);
    // For "hello".slice(-3, -1) the length is 5, so the bounds become 2 and 4 and the slice is
    // "ll". A value that is still negative after this step is caught below.
    if (start < 0) start += len;
    if (end < 0) end += len;
    // Once start <= end holds, the next test needs just the outer two limits to give 0 <= start <=
    // end <= len. Equal bounds are valid and give an empty slice. The order also decides the
    // message: a start of 7 on length 5 without an end reports "wrong indexes".
    if (end < start) return fail(v, "wrong indexes");
    if (end > len || start < 0) return fail(v, "slice out of range");
    return SQ_OK;
}

SQInteger string_slice(HSQUIRRELVM v) {
    SQString *s = self_string(v);
    SQInteger a, b;
    if (SQ_FAILED(slicebounds(v, s->len, a, b))) return SQ_ERROR;
    return ret(v, v->ss->strobj(s->val + a, b - a));
}

// Searches as C strings do: the text ends at its first zero byte, and start must lie inside it.
SQInteger string_find(HSQUIRRELVM v) {
    SQString *s = self_string(v), *sub = arg(v, 2)._unVal.pString;
    SQInteger start = 0;
    if (nargs(v) > 2) sq_getinteger(v, 3, &start);
    // A start equal to the length already counts as outside, so the answer is null even for an
    // empty search string.
    if (start < 0 || start >= s->len) return ret(v, SQObjectPtr());
    const char *at = strstr(s->val + start, sub->val);
    if (!at) return ret(v, SQObjectPtr());
    // The index counts from the beginning of the whole string and not from start:
    // "banana".find("an", 2) gives 3.
    return ret(v, SQObjectPtr((SQInteger)(at - s->val)));
}

// Changes the case of the bytes between the optional (start, end) arguments.
SQInteger string_case(HSQUIRRELVM v, bool upper) {
    SQString *s = self_string(v);
    SQInteger a, b;
    if (SQ_FAILED(slicebounds(v, s->len, a, b))) return SQ_ERROR;
    // Works on a copy, because other values may refer to the same string object. The whole text
    // comes back and not just the range: "hello".toupper(1, 3) gives "hELlo".
    std::string r(s->val, (size_t)s->len);
    for (SQInteger i = a; i < b; i++) {
        // toupper and tolower are undefined for negative values, which a plain char above 127 can
        // become.
        unsigned char c = (unsigned char)r[(size_t)i];
        r[(size_t)i] = (char)(upper ? toupper(c) : tolower(c));
    }
    return ret(v, str(v, r));
}
SQInteger string_tolower(HSQUIRRELVM v) { return string_case(v, false); }
SQInteger string_toupper(HSQUIRRELVM v) { return string_case(v, true); }

// Under a negative count the mask still applies to the optional arguments that are passed, so
// "snn" makes sure that both slice bounds are numbers when given.
const Reg kStringDelegate[] = {
    {"len", direct_native<len_direct>, 1, "s"},          {"tointeger", string_tointeger, -1, "sn"},
    {"tofloat", string_tofloat, 1, "s"},  {"tostring", d_tostring, 1, "."},
    {"slice", string_slice, -1, "snn"},   {"find", string_find, -2, "ssn"},
    {"tolower", string_tolower, -1, "snn"}, {"toupper", string_toupper, -1, "snn"},
    {"weakref", d_weakref, 1, nullptr},   {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- table

SQInteger obj_rawget(HSQUIRRELVM v) {
    // sq_rawget takes the key from the top of the stack and leaves the value there. The exact
    // parameter count in each registration makes sure that the top is the key argument.
    if (SQ_FAILED(sq_rawget(v, 1))) return SQ_ERROR;
    return 1;
}

SQInteger obj_rawset(HSQUIRRELVM v) {
    if (SQ_FAILED(sq_rawset(v, 1))) return SQ_ERROR;
    return 0;
}

SQInteger table_rawdelete(HSQUIRRELVM v) {
    // SQTrue asks for the deleted value to be pushed, which makes it the result.
    if (SQ_FAILED(sq_rawdeleteslot(v, 1, SQTrue))) return SQ_ERROR;
    return 1;
}

SQInteger obj_rawin(HSQUIRRELVM v) {
    const SQObjectPtr &self = arg(v, 1);
    SQObjectPtr key = arg(v, 2), r;
    bool found = false;
    // For a table the slot's presence is tested and not its value, so a key that holds null still
    // counts as present.
    if (self._type == OT_TABLE) found = self._unVal.pTable->find(key) != nullptr;
    else if (self._type == OT_INSTANCE) found = self._unVal.pInstance->get(key, r);
    else if (self._type == OT_CLASS) found = self._unVal.pClass->get(key, r);
    sq_pushbool(v, found);
    return 1;
}

SQInteger obj_clear(HSQUIRRELVM v) {
    if (SQ_FAILED(sq_clear(v, 1))) return SQ_ERROR;
    return 0;
}

SQInteger table_setdelegate(HSQUIRRELVM v) {
    if (SQ_FAILED(sq_setdelegate(v, 1))) return SQ_ERROR;
    // sq_setdelegate has consumed the delegate argument, and the table itself is returned so that
    // calls can be chained. The mask also allows null, which removes the delegate.
    return ret(v, arg(v, 1));
}

SQInteger table_getdelegate(HSQUIRRELVM v) {
    if (SQ_FAILED(sq_getdelegate(v, 1))) return SQ_ERROR;
    return 1;
}

const Reg kTableDelegate[] = {
    {"len", direct_native<len_direct>, 1, "t"},           {"rawget", obj_rawget, 2, "t"},
    {"rawset", obj_rawset, 3, "t"},       {"rawdelete", table_rawdelete, 2, "t"},
    {"rawin", obj_rawin, 2, "t"},         {"weakref", d_weakref, 1, nullptr},
    {"tostring", d_tostring, 1, "."},     {"clear", obj_clear, 1, "."},
    {"setdelegate", table_setdelegate, 2, ".t|o"}, {"getdelegate", table_getdelegate, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- array

SQValueArray &self_array(SQVM *v) { return arg(v, 1)._unVal.pArray->values; }


SQInteger array_append(HSQUIRRELVM v) {
    self_array(v).push_back(arg(v, 2));
    return 0;
}

SQInteger array_extend(HSQUIRRELVM v) {
    const SQValueArray &src = arg(v, 2)._unVal.pArray->values;
    // Copies the source first, because a.extend(a) would otherwise read the array while push_back
    // grows it. With the copy, [1, 2] extended by itself ends as [1, 2, 1, 2].
    std::vector<SQObjectPtr> other(src.begin(), src.end());
    for (SQObjectPtr &o : other) self_array(v).push_back(o);
    return 0;
}

SQInteger array_pop(HSQUIRRELVM v) {
    SQValueArray &a = self_array(v);
    if (a.empty()) return fail(v, "empty array");
    // The value needs a reference of its own before pop_back destroys the element.
    SQObjectPtr last = a.back();
    a.pop_back();
    return ret(v, last);
}

SQInteger array_top(HSQUIRRELVM v) {
    SQValueArray &a = self_array(v);
    if (a.empty()) return fail(v, "top() on a empty array");
    return ret(v, a.back());
}

SQInteger array_insert(HSQUIRRELVM v) {
    SQValueArray &a = self_array(v);
    SQInteger i = intarg(v, 2);
    // An index equal to the size is allowed and appends: inserting at 2 in a two-element array
    // puts the value last. remove, below, refuses that same index.
    if (i < 0 || i > (SQInteger)a.size()) return fail(v, "index out of range");
    a.insert(a.begin() + i, arg(v, 3));
    return 0;
}

SQInteger array_remove(HSQUIRRELVM v) {
    SQValueArray &a = self_array(v);
    SQInteger i = intarg(v, 2);
    if (i < 0 || i >= (SQInteger)a.size()) return fail(v, "idx out of range");
    // Saved before erase destroys the slot. sq_stored then resolves a weak reference to its target
    // for the result.
    SQObjectPtr old = a[(size_t)i];
    a.erase(a.begin() + i);
    return ret(v, sq_stored(old));
}

SQInteger array_resize(HSQUIRRELVM v) {
    SQValueArray &a = self_array(v);
    SQInteger n = intarg(v, 2);
    if (n < 0) return fail(v, "negative size");
    if (n > (1 << 28)) return fail(v, "not enough memory");
    // Growth alone is paid for: going from 10 to 25 elements charges 15, and shrinking is free.
    if ((size_t)n > a.size()) prepay(v, n - (SQInteger)a.size());
    // The new elements all receive this one value, or null when no fill is passed; the existing
    // elements keep theirs.
    SQObjectPtr fill = nargs(v) > 2 ? arg(v, 3) : SQObjectPtr();
    a.resize((size_t)n, fill);
    return 0;
}

SQInteger array_reverse(HSQUIRRELVM v) {
    SQValueArray &a = self_array(v);
    std::reverse(a.begin(), a.end());
    return 0;
}

SQInteger array_slice(HSQUIRRELVM v) {
    SQValueArray &a = self_array(v);
    SQInteger s, e;
    if (SQ_FAILED(slicebounds(v, (SQInteger)a.size(), s, e))) return SQ_ERROR;
    SQArray *r = new (v->ss) SQArray(v->ss, 0);
    SQObjectPtr ro(r);
    // A shallow copy: tables and arrays among the elements are shared with the original.
    r->values.assign(a.begin() + s, a.begin() + e);
    return ret(v, ro);
}

// Heap sort over a copy (a comparator that misbehaves or changes the array cannot corrupt memory),
// comparing the same pairs in the same order as Squirrel 3.1 does, so errors name the same values.
void heapsort(SQVM *v, SQValueArray &a, const SQObjectPtr &cmp) {
    // The result is negative, zero or positive for x below, equal to or above y. Without a
    // comparator the engine's own ordering decides, and that can raise for values it cannot
    // compare.
    auto compare = [&](const SQObjectPtr &x, const SQObjectPtr &y) -> SQInteger {
        if (cmp._type == OT_NULL) return v->compare(x, y);
        SQObject args[2] = {x, y}; // the copy being sorted holds them
        SQObjectPtr r;
        try {
            r = v->callvalue(cmp, v->roottable, args, 2);
        } catch (SQException &e) {
            // A string error from the comparator goes through unchanged; an error value of another
            // type is replaced with this message.
            if (e.value._type != OT_STRING) v->raise("compare func failed");
            throw;
        }
        if (r._type == OT_INTEGER) return r._unVal.nInteger;
        // The fraction is dropped, so a comparator that returns 0.5 or -0.5 reports the two values
        // as equal.
        if (r._type == OT_FLOAT) return (SQInteger)r._unVal.fFloat;
        v->raise("numeric value expected as return value of the compare function");
    };
    // the heap's children of i are 2i and 2i+1, as there
    auto siftdown = [&](SQInteger root, SQInteger bottom) {
        // Moves a[root] down until no child is larger, which keeps the largest value on top. With
        // children at 2i and 2i+1 in an array that starts at 0, root 0 has itself and element 1 as
        // children, which leads to the case of root == child below.
        for (SQInteger child; (child = root * 2) <= bottom;) {
            // Picks the larger of the two children, and the second one on a tie. The child <
            // bottom test keeps child + 1 inside the heap.
            if (child < bottom && compare(a[(size_t)child], a[(size_t)child + 1]) <= 0) child++;
            if (compare(a[(size_t)root], a[(size_t)child]) >= 0) return;
            // Reached when root is 0 and the comparator calls an element smaller than itself.
            // Swapping it with itself would change nothing and the loop would never end, so the
            // sort raises instead.
            if (root == child) v->raise("inconsistent compare function");
            std::swap(a[(size_t)root], a[(size_t)child]);
            root = child;
        }
    };
    SQInteger n = (SQInteger)a.size();
    if (n < 2) return;
    // Builds the heap from the middle down to 0. For [3, 1, 2] the step at i = 1 swaps 1 and 2 to
    // give [3, 2, 1], and the step at i = 0 changes nothing.
    for (SQInteger i = n / 2; i >= 0; i--) siftdown(i, n - 1);
    // Moves the largest value behind the shrinking heap and repairs the rest. [3, 2, 1] becomes
    // [1, 2, 3], the heap part is sifted to [2, 1], and the next swap gives [1, 2, 3].
    for (SQInteger i = n - 1; i >= 1; i--) {
        std::swap(a[0], a[(size_t)i]);
        siftdown(0, i - 1);
    }
}

SQInteger array_sort(HSQUIRRELVM v) {
    return guarded(v, [&] {
        SQValueArray &a = self_array(v);
        // Squirrel 3.1 uses the comparator only when it is the sole argument
        SQObjectPtr cmp = nargs(v) == 2 ? arg(v, 2) : SQObjectPtr();
        // integers alone order the same whichever way, equal ones cannot be told apart, and nothing runs
        // meanwhile that could see the array: sort them fast, in place
        if (cmp._type == OT_NULL &&
            std::all_of(a.begin(), a.end(), [](const SQObjectPtr &o) { return o._type == OT_INTEGER; })) {
            std::sort(a.begin(), a.end(), [](const SQObjectPtr &x, const SQObjectPtr &y) {
                return x._unVal.nInteger < y._unVal.nInteger;
            });
            return (SQInteger)0;
        }
        // Created with the array's own pool, since the two trade their contents after the sort.
        SQValueArray copy(a.pool());
        copy.assign(a.begin(), a.end());
        heapsort(v, copy, cmp);
        // Reached when the sort has finished without an error, so a comparator that raises leaves
        // the array's order alone. Changes the comparator itself made to the array are lost here,
        // as the sorted copy of the earlier contents takes their place.
        self_array(v).swap(copy);
        return (SQInteger)0;
    });
}

// Calls f on each element from `from` on as Squirrel 3.1 walks them: over the length the array had at
// the start, an element removed meanwhile reading as the value read before it, a weak reference as its
// target.
template <class F> void each_element(const SQObjectPtr &self, size_t from, F f) {
    SQValueArray &a = self._unVal.pArray->values;
    size_t n = a.size();
    SQObjectPtr e;
    for (size_t i = from; i < n; i++) {
        // The size is read again each round because f may run a script that shrinks the array. If
        // the first call on [1, 2, 3] cuts it down to one element, the later calls get the indexes
        // 1 and 2 with the value 1. Elements appended meanwhile are not visited, since n is fixed.
        if (i < a.size()) e = sq_stored(a[i]);
        f(i, e);
    }
}

// The callbacks of map, apply, reduce and filter get the array as `this`.
SQInteger array_map(HSQUIRRELVM v) {
    return guarded(v, [&] {
        // The copies hold the function and the array for the whole walk, whatever the callbacks do
        // to the stack.
        SQObjectPtr fn = arg(v, 2), self = arg(v, 1);
        SQArray *r = new (v->ss) SQArray(v->ss, 0);
        SQObjectPtr ro(r);
        // Sized before the walk, so that r->values[i] exists for each index each_element passes.
        // ro keeps the result alive while the callbacks run.
        r->values.resize(self._unVal.pArray->values.size());
        each_element(self, 0, [&](size_t i, SQObjectPtr &e) { r->values[i] = v->callvalue(fn, self, &e, 1); });
        return ret(v, ro);
    });
}

SQInteger array_apply(HSQUIRRELVM v) {
    return guarded(v, [&] {
        SQObjectPtr fn = arg(v, 2), self = arg(v, 1);
        SQValueArray &a = self._unVal.pArray->values;
        each_element(self, 0, [&](size_t i, SQObjectPtr &e) {
            SQObjectPtr r = v->callvalue(fn, self, &e, 1);
            // The callback may have shrunk the array, and a result without a slot is then dropped.
            // Results are written at once, so later callbacks see the new values, and an error
            // halfway leaves the earlier ones replaced.
            if (i < a.size()) a[i] = r;
        });
        return (SQInteger)0;
    });
}

SQInteger array_reduce(HSQUIRRELVM v) {
    return guarded(v, [&] {
        SQObjectPtr fn = arg(v, 2), self = arg(v, 1);
        if (self._unVal.pArray->values.empty()) return ret(v, SQObjectPtr());
        // The first element is the starting value, so a one-element array returns it without
        // calling the function. Summing [1, 2, 3] calls the function with (1, 2) and then (3, 3)
        // and gives 6.
        SQObjectPtr acc = sq_stored(self._unVal.pArray->values[0]);
        each_element(self, 1, [&](size_t, SQObjectPtr &e) {
            SQObjectPtr args[2] = {acc, e};
            acc = v->callvalue(fn, self, args, 2);
        });
        return ret(v, acc);
    });
}

SQInteger array_filter(HSQUIRRELVM v) {
    return guarded(v, [&] {
        SQObjectPtr fn = arg(v, 2), self = arg(v, 1);
        SQArray *r = new (v->ss) SQArray(v->ss, 0);
        SQObjectPtr ro(r);
        each_element(self, 0, [&](size_t i, SQObjectPtr &e) {
            // Unlike map and apply, filter passes two arguments, the index first and then the
            // value.
            SQObjectPtr args[2] = {SQObjectPtr((SQInteger)i), e};
            if (!sq_isfalse(v->callvalue(fn, self, args, 2))) r->values.push_back(e);
        });
        return ret(v, ro);
    });
}

SQInteger array_find(HSQUIRRELVM v) {
    SQValueArray &a = self_array(v);
    // Returns the index of the first match, or null when there is none. A weak reference is
    // compared by its target.
    for (size_t i = 0; i < a.size(); i++)
        if (v->equal(sq_stored(a[i]), arg(v, 2))) return ret(v, SQObjectPtr((SQInteger)i));
    return ret(v, SQObjectPtr());
}

const Reg kArrayDelegate[] = {
    {"len", direct_native<len_direct>, 1, "a"},          {"append", array_append, 2, "a"},
    {"push", array_append, 2, "a"},      {"extend", array_extend, 2, "aa"},
    {"pop", array_pop, 1, "a"},          {"top", array_top, 1, "a"},
    {"insert", array_insert, 3, "an"},   {"remove", array_remove, 2, "an"},
    {"resize", array_resize, -2, "an"},  {"sort", array_sort, -1, "ac"},
    {"reverse", array_reverse, 1, "a"},  {"slice", array_slice, -1, "ann"},
    {"weakref", d_weakref, 1, nullptr},  {"tostring", d_tostring, 1, "."},
    {"clear", obj_clear, 1, "."},        {"map", array_map, 2, "ac"},
    {"apply", array_apply, 2, "ac"},     {"reduce", array_reduce, 2, "ac"},
    {"filter", array_filter, 2, "ac"},   {"find", array_find, 2, "a."},
    {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- closures

// call/acall report an error they leave uncaught to the error handler on their way out; pcall/pacall not.
SQInteger closure_callwith(HSQUIRRELVM v, bool raise) {
    SQInteger n = nargs(v);
    return guarded(v, [&] {
        std::vector<SQObjectPtr> args;
        // Argument 1 is the function being called, 2 its `this`, and its own arguments start at 3.
        // They are copied out because the call needs them as one block that does not depend on the
        // stack it is about to use.
        for (SQInteger i = 3; i <= n; i++) args.push_back(arg(v, i));
        SQObjectPtr fn = arg(v, 1), self = arg(v, 2);
        return ret(v, v->callvalue(fn, self, args.data(), (SQInteger)args.size(), raise));
    });
}

SQInteger closure_acallwith(HSQUIRRELVM v, bool raise) {
    return guarded(v, [&] {
        const SQValueArray &src = arg(v, 2)._unVal.pArray->values;
        // Copied because the called function may change the array it was passed. Its first element
        // is `this`, so [env, 1, 2] calls the function with env as `this` and two arguments.
        std::vector<SQObjectPtr> a(src.begin(), src.end());
        SQObjectPtr fn = arg(v, 1);
        // no `this` at all: only a native that checks no parameters (callee) runs without one
        bool unchecked = fn._type == OT_NATIVECLOSURE && fn._unVal.pNativeClosure->nparamscheck == 0;
        if (a.empty() && !unchecked) v->raise("wrong number of parameters");
        // Gives the unchecked native a null `this`, so that a[0] exists and the argument count
        // below comes to 0 and not -1.
        if (a.empty()) a.emplace_back();
        return ret(v, v->callvalue(fn, a[0], a.data() + 1, (SQInteger)a.size() - 1, raise));
    });
}

SQInteger closure_call(HSQUIRRELVM v) { return closure_callwith(v, true); }
SQInteger closure_pcall(HSQUIRRELVM v) { return closure_callwith(v, false); }
SQInteger closure_acall(HSQUIRRELVM v) { return closure_acallwith(v, true); }
SQInteger closure_pacall(HSQUIRRELVM v) { return closure_acallwith(v, false); }

SQInteger closure_bindenv(HSQUIRRELVM v) {
    // sq_bindenv pushes a new closure bound to the given object. That new closure is the result,
    // and the one it was called on stays unbound.
    if (SQ_FAILED(sq_bindenv(v, 1))) return SQ_ERROR;
    return 1;
}

SQInteger closure_setroot(HSQUIRRELVM v) {
    if (SQ_FAILED(sq_setclosureroot(v, 1))) return SQ_ERROR;
    // Here the closure itself has been changed, so it is the one returned.
    return ret(v, arg(v, 1));
}

SQInteger closure_getroot(HSQUIRRELVM v) {
    if (SQ_FAILED(sq_getclosureroot(v, 1))) return SQ_ERROR;
    return 1;
}

SQInteger closure_getinfos(HSQUIRRELVM v) {
    SQTable *t = new (v->ss) SQTable(v->ss);
    SQObjectPtr to(t);
    const SQObjectPtr &o = arg(v, 1);
    if (o._type == OT_CLOSURE) {
        SQFunctionProto *p = o._unVal.pClosure->fp();
        t->newslot(str(v, "native"), sq_bool(false));
        t->newslot(str(v, "name"), p->name);
        t->newslot(str(v, "src"), p->source);
        SQArray *params = new (v->ss) SQArray(v->ss, 0);
        SQObjectPtr po(params);
        // paramnames does not contain `this`, so it is added by hand. A function declared as f(a,
        // ...) lists "this", "a", "vargv" and "...".
        params->values.push_back(str(v, "this"));
        for (SQObjectPtr &n : p->paramnames) params->values.push_back(n);
        if (p->varargs) {
            params->values.push_back(str(v, "vargv"));
            params->values.push_back(str(v, "..."));
        }
        t->newslot(str(v, "parameters"), po);
        SQArray *defs = new (v->ss) SQArray(v->ss, 0);
        SQObjectPtr dobj(defs);
        SQClosure *c = o._unVal.pClosure;
        // The default values belong to the closure and not to its prototype, so they are copied
        // from c.
        defs->values.assign(c->defaults(), c->defaults() + c->ndefaults);
        t->newslot(str(v, "defparams"), dobj);
        // Reported as the integer 1 or 0, while "native" above is a boolean.
        t->newslot(str(v, "varargs"), SQObjectPtr((SQInteger)(p->varargs ? 1 : 0)));
    } else {
        SQNativeClosure *nc = o._unVal.pNativeClosure;
        t->newslot(str(v, "native"), sq_bool(true));
        t->newslot(str(v, "name"), nc->name);
        // The raw registered count, so scripts see a negative number for a minimum and 0 for no
        // check.
        t->newslot(str(v, "paramscheck"), SQObjectPtr(nc->nparamscheck));
        // null when the function checks no types
        SQObjectPtr mo;
        if (!nc->typecheck.empty()) {
            SQArray *mask = new (v->ss) SQArray(v->ss, 0);
            mo = SQObjectPtr(mask);
            for (SQInteger m : nc->typecheck) mask->values.push_back(SQObjectPtr(m));
        }
        t->newslot(str(v, "typecheck"), mo);
    }
    return ret(v, to);
}

const Reg kClosureDelegate[] = {
    {"call", closure_call, -2, "c"},       {"pcall", closure_pcall, -2, "c"},
    {"acall", closure_acall, 2, "ca"},     {"pacall", closure_pacall, 2, "ca"},
    {"weakref", d_weakref, 1, nullptr},    {"tostring", d_tostring, 1, "."},
    {"bindenv", closure_bindenv, 2, "c x|y|t"}, {"setroot", closure_setroot, 2, "ct"},
    {"getroot", closure_getroot, 1, "c"},  {"getinfos", closure_getinfos, 1, "c"},
    {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- generators, weak references

SQInteger generator_getstatus(HSQUIRRELVM v) {
    // Indexed by the generator's state, so the order has to follow the values of that enumeration.
    static const char *const names[] = {"suspended", "running", "dead"};
    return ret(v, str(v, names[arg(v, 1)._unVal.pGenerator->state]));
}

const Reg kGeneratorDelegate[] = {
    {"getstatus", generator_getstatus, 1, "g"}, {"weakref", d_weakref, 1, nullptr},
    {"tostring", d_tostring, 1, "."},           {nullptr, nullptr, 0, nullptr},
};

SQInteger weakref_ref(HSQUIRRELVM v) { return ret(v, arg(v, 1)._unVal.pWeakRef->obj); }

const Reg kWeakrefDelegate[] = {
    {"ref", weakref_ref, 1, "r"}, {"weakref", d_weakref, 1, nullptr},
    {"tostring", d_tostring, 1, "."}, {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- classes and instances

SQInteger class_instance(HSQUIRRELVM v) {
    // Creates the instance without running the class's constructor.
    if (SQ_FAILED(sq_createinstance(v, 1))) return SQ_ERROR;
    return 1;
}

SQInteger class_getattributes(HSQUIRRELVM v) {
    if (SQ_FAILED(sq_getattributes(v, 1))) return SQ_ERROR;
    return 1;
}

SQInteger class_setattributes(HSQUIRRELVM v) {
    // sq_setattributes leaves the previous attributes on the stack, and these are the result.
    if (SQ_FAILED(sq_setattributes(v, 1))) return SQ_ERROR;
    return 1;
}

SQInteger class_getbase(HSQUIRRELVM v) {
    if (SQ_FAILED(sq_getbase(v, 1))) return SQ_ERROR;
    return 1;
}

// Squirrel 3.1 takes the operands from the top of the stack: a fifth argument is the static flag, a
// missing third is null, and with more arguments the last four are class, key, value and attributes.
SQInteger class_newmember(HSQUIRRELVM v, bool raw) {
    SQInteger top = nargs(v);
    bool isstatic = false;
    if (top == 5) {
        // The flag is read before settop drops it from the stack. After that the four operands are
        // on top, as they are in a call without the flag.
        isstatic = !sq_isfalse(arg(v, 5));
        sq_settop(v, --top);
    } else if (top < 4) {
        // The registered minimum of -3 means that exactly three arguments are present here, so one
        // null brings the count to four.
        sq_pushnull(v);
        top = 4;
    }
    // Held separately, because the call below consumes the key, the value and the attributes from
    // the stack.
    SQObjectPtr attrs = arg(v, top);
    // top - 3 is the index of the class: 1 for four operands. With six arguments it is 3, so the
    // third argument is taken as the class.
    SQRESULT r = raw ? sq_rawnewmember(v, top - 3, isstatic) : sq_newmember(v, top - 3, isstatic);
    if (SQ_FAILED(r)) return SQ_ERROR;
    return ret(v, attrs); // the attributes come back, as scripts written for the reference see
}
SQInteger class_newmember_mm(HSQUIRRELVM v) { return class_newmember(v, false); }
SQInteger class_rawnewmember(HSQUIRRELVM v) { return class_newmember(v, true); }

const Reg kClassDelegate[] = {
    {"getattributes", class_getattributes, 2, "y."}, {"setattributes", class_setattributes, 3, "y.."},
    {"rawget", obj_rawget, 2, "y"},                  {"rawset", obj_rawset, 3, "y"},
    {"rawin", obj_rawin, 2, "y"},                    {"weakref", d_weakref, 1, nullptr},
    {"tostring", d_tostring, 1, "."},                {"instance", class_instance, 1, "y"},
    {"getbase", class_getbase, 1, "y"},              {"newmember", class_newmember_mm, -3, "y"},
    {"rawnewmember", class_rawnewmember, -3, "y"},   {nullptr, nullptr, 0, nullptr},
};

SQInteger instance_getclass(HSQUIRRELVM v) {
    if (SQ_FAILED(sq_getclass(v, 1))) return SQ_ERROR;
    return 1;
}

const Reg kInstanceDelegate[] = {
    {"getclass", instance_getclass, 1, "x"}, {"rawget", obj_rawget, 2, "x"},
    {"rawset", obj_rawset, 3, "x"},          {"rawin", obj_rawin, 2, "x"},
    {"weakref", d_weakref, 1, nullptr},      {"tostring", d_tostring, 1, "."},
    {nullptr, nullptr, 0, nullptr},
};

// ---------------------------------------------------------------- threads

SQVM *self_thread(SQVM *v) { return arg(v, 1)._unVal.pThread; }

// Runs the thread until it returns or suspends; the value it returns or yields is the result.
// A thread runs on its caller's C stack and, for a budgeted script, spends that script's budget: it gets
// what the caller has left of both and hands the budget back when it stops (threads calling threads
// overflowed the C stack, each with a nesting count of its own).
struct CallerShare {
    SQVM *v, *t;
    // The thread's own limit from before the run, put back by the destructor.
    SQInteger nativelimit;
    CallerShare(SQVM *caller, SQVM *thread) : v(caller), t(thread), nativelimit(thread->nativelimit) {
        // A caller with limit 100 at depth 40 has 60 levels left; a thread at depth 3 then gets
        // the limit 63. The max with 0 keeps the new limit from falling below the thread's current
        // depth.
        t->nativelimit = t->nativedepth + std::max<SQInteger>(0, v->nativelimit - v->nativedepth);
        if (v->budget >= 0) t->budget = v->budget;
    }
    // Being a destructor, this runs on each way out of thread_run, including the refusals and the
    // error path, so the caller pays for what the thread used even if it failed.
    ~CallerShare() {
        t->nativelimit = nativelimit;
        if (v->budget >= 0) v->budget = t->budget;
    }
};

// Starts the thread's function when start is true and otherwise resumes a suspended thread, with
// throwerr choosing between passing a value and raising an error in it. The result or error always
// lands on the caller v. Afterwards the thread is either suspended with its frames kept, or idle
// with its function back in slot 0, ready to be called again. A refused request returns before the
// thread's state changes.
SQInteger thread_run(SQVM *v, SQVM *t, std::vector<SQObjectPtr> args, bool start, bool throwerr) {
    CallerShare share(v, t);
    // Saved because both endings clear the stack and have to put the function back.
    SQObjectPtr fn = t->top > 0 ? t->stack[0] : SQObjectPtr();
    if (start) {
        if (t->state != SQ_VMSTATE_IDLE) { // Squirrel 3.1 refuses it with a null error
            v->lasterror.null();
            return SQ_ERROR;
        }
        if (t->top < 1) return fail(v, "the thread has no function");
        // Drops what lies above the function, so that the arguments follow it directly, beginning
        // with `this`.
        t->settop(1);
        for (SQObjectPtr &a : args) t->push(a);
    } else {
        if (t->state == SQ_VMSTATE_IDLE) return fail(v, "cannot wakeup a idle thread");
        if (t->state == SQ_VMSTATE_RUNNING) return fail(v, "cannot wakeup a running thread");
    }
    t->state = SQ_VMSTATE_RUNNING;
    SQObjectPtr result;
    try {
        if (start) {
            t->call(1, (SQInteger)args.size(), true);
        } else {
            // Cleared before resuming. Otherwise the test after the run would take a thread that
            // has finished for one that suspended again.
            t->suspendrequest = false;
            SQObjectPtr wake = args.empty() ? SQObjectPtr() : args[0];
            // Cuts the stack back to the recorded slot and pushes a null into it. With
            // suspendtarget 7 the value lands in stack[7] and top becomes 8. A normal wakeup
            // overwrites the null with the wake value, which the script sees as the result of
            // suspend().
            t->settop(t->suspendtarget);
            t->push(SQObjectPtr());
            if (throwerr) {
                // The error is not written to the stack but left in these two fields, for the
                // thread to raise when it continues.
                t->pendingthrow = true;
                t->pendingerror = wake;
            } else {
                t->stack[(size_t)t->top - 1] = wake;
            }
            if (!t->frames.empty()) t->execute(0);
        }
    } catch (SQException &e) {
        // a call refused before the thread's function ran (its arguments) reaches the thread's handler
        // here, with no frames to show, as in Squirrel 3.1, where an error of the handler replaces it
        if (start && e.reportedat < 0 && !e.stop && fn._type == OT_CLOSURE) t->callerrorhandler(e.value, &e.value);
        // An uncaught error ends the run: the frames are discarded and the function goes back to
        // slot 0, so the thread can be called again from the start but not woken up.
        t->state = SQ_VMSTATE_IDLE;
        t->suspendrequest = false;
        t->frames.clear();
        t->settop(0);
        t->push(fn);
        v->lasterror = e.value;
        return SQ_ERROR;
    }
    // The flag still being set means that control came back because of suspend() and not because
    // the function returned. The stack and the frames stay as they are for the next wakeup.
    if (t->suspendrequest) {
        t->state = SQ_VMSTATE_SUSPENDED;
        result = t->suspendvalue;
        // Releases the thread's own reference, so that a suspended thread does not keep the value
        // alive.
        t->suspendvalue.null();
        return ret(v, result);
    }
    t->state = SQ_VMSTATE_IDLE;
    // Read before settop(0) clears the slot it lies in.
    result = t->stack[(size_t)t->top - 1];
    t->settop(0);
    t->push(fn);
    return ret(v, result);
}

SQInteger thread_call(HSQUIRRELVM v) {
    std::vector<SQObjectPtr> args;
    // The first entry serves as `this` for the thread's function, taken from the caller's root
    // table; the script's arguments follow it.
    args.push_back(v->roottable);
    for (SQInteger i = 2; i <= nargs(v); i++) args.push_back(arg(v, i));
    // A local reference that keeps the thread alive while it runs. The same is done in the two
    // wakeup functions.
    SQObjectPtr t = arg(v, 1);
    return thread_run(v, t._unVal.pThread, args, true, false);
}

SQInteger thread_wakeup(HSQUIRRELVM v) {
    std::vector<SQObjectPtr> args;
    // Without an argument the list stays empty, and thread_run resumes the thread with null.
    if (nargs(v) > 1) args.push_back(arg(v, 2));
    SQObjectPtr t = arg(v, 1);
    return thread_run(v, t._unVal.pThread, args, false, false);
}

SQInteger thread_wakeupthrow(HSQUIRRELVM v) {
    std::vector<SQObjectPtr> args{arg(v, 2)};
    SQObjectPtr t = arg(v, 1);
    // Noted before the run changes the state. It separates an error raised inside the thread from
    // a refusal: with rethrow false the first is swallowed and the call gives no value, while
    // waking an idle thread still reports its error.
    bool suspended = t._unVal.pThread->state == SQ_VMSTATE_SUSPENDED;
    SQInteger r = thread_run(v, t._unVal.pThread, args, false, true);
    // with rethrow false an error the thread does not catch ends it quietly for the caller
    if (r == SQ_ERROR && suspended && nargs(v) > 2 && sq_isfalse(arg(v, 3)) &&
        t._unVal.pThread->state == SQ_VMSTATE_IDLE)
        return 0;
    return r;
}

SQInteger thread_getstatus(HSQUIRRELVM v) {
    // Indexed by the thread's state, so the order must match the SQ_VMSTATE values.
    static const char *const names[] = {"idle", "running", "suspended"};
    return ret(v, str(v, names[self_thread(v)->state]));
}

SQInteger thread_getstackinfos(HSQUIRRELVM v) { return stackinfos(v, self_thread(v), intarg(v, 2)); }

const Reg kThreadDelegate[] = {
    {"call", thread_call, -1, "v"},         {"wakeup", thread_wakeup, -1, "v"},
    {"wakeupthrow", thread_wakeupthrow, -2, "v.b"}, {"getstatus", thread_getstatus, 1, "v"},
    {"weakref", d_weakref, 1, nullptr},     {"tostring", d_tostring, 1, "."},
    {"getstackinfos", thread_getstackinfos, 2, "vn"}, {nullptr, nullptr, 0, nullptr},
};

} // namespace

// Creates one delegate table for each kind listed and fills it from that kind's list. A new kind
// needs its row here as well as a list that ends with a null name.
void sq_initdelegates(SQVM *v) {
    static const struct {
        SQDelegateKind kind;
        const Reg *list;
    } all[] = {{DL_TABLE, kTableDelegate},         {DL_ARRAY, kArrayDelegate},
               {DL_STRING, kStringDelegate},       {DL_NUMBER, kNumberDelegate},
               {DL_CLOSURE, kClosureDelegate},     {DL_GENERATOR, kGeneratorDelegate},
               {DL_THREAD, kThreadDelegate},       {DL_CLASS, kClassDelegate},
               {DL_INSTANCE, kInstanceDelegate},   {DL_WEAKREF, kWeakrefDelegate}};
    for (auto &d : all) {
        SQTable *t = new (v->ss) SQTable(v->ss);
        // Stored in the shared state before it is filled, so the table has an owner while reg
        // allocates closures and strings.
        v->ss->delegates[d.kind] = SQObjectPtr(t);
        reg(v, t, d.list);
    }
}

void sq_registerbaselib(SQVM *v) {
    // The root table is read without a type check, so it must already be a table when this is
    // called.
    SQTable *root = v->roottable._unVal.pTable;
    reg(v, root, kBaseFuncs);
    root->newslot(str(v, "_versionnumber_"), SQObjectPtr((SQInteger)SQUIRREL_VERSION_NUMBER));
    root->newslot(str(v, "_version_"), str(v, SQUIRREL_VERSION));
    // The three size entries let a script find out the widths this build uses for characters,
    // integers and floats.
    root->newslot(str(v, "_charsize_"), SQObjectPtr((SQInteger)sizeof(SQChar)));
    root->newslot(str(v, "_intsize_"), SQObjectPtr((SQInteger)sizeof(SQInteger)));
    root->newslot(str(v, "_floatsize_"), SQObjectPtr((SQInteger)sizeof(SQFloat)));
}
