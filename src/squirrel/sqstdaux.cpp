// Standard library: default compile-error and runtime-error handlers and the call stack report.
#include "sqstdaux.h"
#include "sqstdreg.h"

namespace {

// Levels 1 to 9: the handler's level 0 and nine more.
constexpr SQInteger kLocalsLevels = 10;

// One local variable of one frame, as "[name] value", through the VM's error function.
void print_local(HSQUIRRELVM v, SQPRINTFUNCTION pf, const SQChar *name)
{
    const SQChar *s = nullptr;
    SQInteger i = 0;
    SQFloat f = 0;
    SQBool b = SQFalse;
    // The value is on top of the stack, where sq_getlocal left it. Nothing is popped here; the
    // caller does that.
    switch (sq_gettype(v, -1)) {
    case OT_NULL: pf(v, "[%s] NULL\n", name); break;
    // The cast keeps the low half of a 64-bit value: 4294967301 prints as 5.
    case OT_INTEGER: sq_getinteger(v, -1, &i); pf(v, "[%s] %d\n", name, (int)i); break; // 32 bits, as Squirrel 3.1 shows them
    // %g drops trailing zeros, so the float 1.0 prints as 1 and looks like an integer.
    case OT_FLOAT: sq_getfloat(v, -1, &f); pf(v, "[%s] %.14g\n", name, (double)f); break;
    case OT_BOOL: sq_getbool(v, -1, &b); pf(v, "[%s] %s\n", name, b ? "true" : "false"); break;
    case OT_STRING: sq_getstring(v, -1, &s); pf(v, "[%s] \"%s\"\n", name, s); break;
    case OT_USERPOINTER: pf(v, "[%s] USERPOINTER\n", name); break;
    case OT_TABLE: pf(v, "[%s] TABLE\n", name); break;
    case OT_ARRAY: pf(v, "[%s] ARRAY\n", name); break;
    case OT_CLOSURE: pf(v, "[%s] CLOSURE\n", name); break;
    case OT_NATIVECLOSURE: pf(v, "[%s] NATIVECLOSURE\n", name); break;
    case OT_GENERATOR: pf(v, "[%s] GENERATOR\n", name); break;
    case OT_USERDATA: pf(v, "[%s] USERDATA\n", name); break;
    case OT_THREAD: pf(v, "[%s] THREAD\n", name); break;
    case OT_CLASS: pf(v, "[%s] CLASS\n", name); break;
    case OT_INSTANCE: pf(v, "[%s] INSTANCE\n", name); break;
    case OT_WEAKREF: pf(v, "[%s] WEAKREF\n", name); break;
    default: pf(v, "[%s] UNKNOWN\n", name); break;
    }
}

// Native error handler: the error value is its first argument.
SQInteger runtime_error_handler(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (!pf)
        return 0;
    const SQChar *msg = nullptr;
    // Slot 1 is 'this' and slot 2 the thrown value. A script may throw something other than a
    // string; the report then says [unknown], but the call stack still follows.
    if (sq_gettop(v) >= 2 && sq_gettype(v, 2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(v, 2, &msg)))
        pf(v, "\nAN ERROR HAS OCCURED [%s]\n", msg);
    else
        pf(v, "\nAN ERROR HAS OCCURED [unknown]\n");
    sqstd_printcallstack(v);
    return 0;
}

// Prints one line and no call stack: the position it reports lies in the text being compiled, not
// in a running frame.
void compile_error_handler(HSQUIRRELVM v, const SQChar *desc, const SQChar *source, SQInteger line,
                           SQInteger column)
{
    if (SQPRINTFUNCTION pf = sq_geterrorfunc(v))
        pf(v, "%s line = (%lld) column = (%lld) : error %s\n", source ? source : "unknown", (long long)line,
           (long long)column, desc ? desc : "");
}

} // namespace

// Level 0 is the handler (or the native) that asks for the report, so frames start at level 1.
void sqstd_printcallstack(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (!pf)
        return;
    SQStackInfos si;
    pf(v, "\nCALLSTACK\n");
    // A failing sq_stackinfos marks the end of the stack. This list has no depth limit, unlike the
    // locals below.
    for (SQInteger level = 1; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++) {
        const SQChar *fn = si.funcname ? si.funcname : "unknown";
        const SQChar *src = si.source ? si.source : "unknown";
        // The cast makes the argument match %lld whatever the width of SQInteger.
        pf(v, "*FUNCTION [%s()] %s line [%lld]\n", fn, src, (long long)si.line);
    }
    pf(v, "\nLOCALS\n");
    // only the innermost levels' locals, as Squirrel 3.1 lists them: a deep stack's would run to megabytes
    for (SQInteger level = 1; level < kLocalsLevels && SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); level++) {
        const SQChar *name;
        // Each name returned comes with its value pushed, so it is matched by one pop; a null name
        // ends the frame and pushes nothing.
        for (SQUnsignedInteger seq = 0; (name = sq_getlocal(v, level, seq)) != nullptr; seq++) {
            print_local(v, pf, name);
            sq_pop(v, 1);
        }
    }
}

// The compile handler is a plain C callback, while the runtime one must be a closure, which
// sq_seterrorhandler takes off the stack. The stack ends as it began.
void sqstd_seterrorhandlers(HSQUIRRELVM v)
{
    sq_setcompilererrorhandler(v, compile_error_handler);
    sq_newclosure(v, runtime_error_handler, 0);
    sq_seterrorhandler(v);
}

// The table or class to fill must be on top of the stack. With the key and closure above it, it
// sits at -3, and sq_newslot pops both, so it is on top again for the next entry. The entry with a
// null name ends the list.
void sqstd_addfunctions(HSQUIRRELVM v, const SQRegFunction *fns, bool asstatic)
{
    for (; fns->name; fns++) {
        sq_pushstring(v, fns->name, -1);
        sq_newclosure(v, fns->f, 0);
        sq_setparamscheck(v, fns->nparamscheck, fns->typemask);
        sq_setnativeclosurename(v, -1, fns->name);
        sq_newslot(v, -3, asstatic ? SQTrue : SQFalse);
    }
}

// Keeps one class per name in the registry table: the first call builds it with create, later ones
// find it. Success leaves just the class on the stack, and a failed create restores the old
// height.
SQRESULT sqstd_pushclass(HSQUIRRELVM v, const SQChar *name, SQRESULT (*create)(HSQUIRRELVM))
{
    SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, name, -1);
    if (SQ_SUCCEEDED(sq_rawget(v, -2))) {
        sq_remove(v, -2);
        return SQ_OK;
    }
    // Keeps the registry table and drops whatever the failed lookup left above it.
    sq_settop(v, top + 1);
    sq_pushstring(v, name, -1);
    // On success create must leave exactly the class on top, since sq_newslot below expects the
    // registry table at -3.
    if (SQ_FAILED(create(v))) {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    HSQOBJECT cls;
    // sq_newslot pops the class, so its object is copied first. The registry slot then holds the
    // reference that keeps the copy valid.
    sq_getstackobj(v, -1, &cls);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    sq_pushobject(v, cls);
    return SQ_OK;
}

// Runs a frameless function on copies of the stack slots, args[0] being 'this'. On false nothing
// has been pushed, so the calling native can go on to find the error to raise.
bool sqstd_rundirect(HSQUIRRELVM v, SQDIRECTFUNCTION fn)
{
    HSQOBJECT args[4], ret;
    SQInteger n = sq_gettop(v);
    if (n > 4)
        return false;
    for (SQInteger i = 0; i < n; i++)
        sq_getstackobj(v, i + 1, &args[i]);
    if (!fn(args, n, &ret))
        return false;
    sq_pushobject(v, ret);
    return true;
}

// One read of the slot: natives convert their number arguments on every call.
bool sqstd_tointeger(HSQUIRRELVM v, SQInteger idx, SQInteger *out)
{
    HSQOBJECT o;
    if (SQ_FAILED(sq_getstackobj(v, idx, &o)))
        return false;
    // Floats are cut toward zero: 2.9 gives 2 and -2.9 gives -2. For other types *out is
    // untouched, so callers set a default first.
    switch (o._type) {
    case OT_INTEGER: *out = o._unVal.nInteger; return true;
    case OT_FLOAT: *out = (SQInteger)o._unVal.fFloat; return true;
    default: return false;
    }
}

// The counterpart of sqstd_tointeger, with the same rule that *out keeps its value on failure.
bool sqstd_tofloat(HSQUIRRELVM v, SQInteger idx, SQFloat *out)
{
    HSQOBJECT o;
    if (SQ_FAILED(sq_getstackobj(v, idx, &o)))
        return false;
    switch (o._type) {
    case OT_FLOAT: *out = o._unVal.fFloat; return true;
    case OT_INTEGER: *out = (SQFloat)o._unVal.nInteger; return true;
    default: return false;
    }
}
