// Standard library internals: registering functions, keeping library classes in the registry, number arguments.
#pragma once
#include "squirrel.h"

// Adds every entry of `fns` (name, function, paramscheck, typemask) to the table or class at the top.
void sqstd_addfunctions(HSQUIRRELVM v, const SQRegFunction *fns, bool asstatic);

// Pushes the class registered under `name` in the registry, creating it first with `create` (which
// must push a class) when absent. The classes live in the registry so that libraries find each other
// without depending on the root table.
SQRESULT sqstd_pushclass(HSQUIRRELVM v, const SQChar *name, SQRESULT (*create)(HSQUIRRELVM));

// The number at idx as an integer or a float, whichever type it holds; false when it is not a number.
bool sqstd_tointeger(HSQUIRRELVM v, SQInteger idx, SQInteger *out);
bool sqstd_tofloat(HSQUIRRELVM v, SQInteger idx, SQFloat *out);

// A native's shortcut: the native's work on arguments it takes, this first, without a call frame, for a
// native the engine calls often (a call, a metamethod); the result goes to ret uncounted. False, changing nothing, where it
// cannot: the native then runs and reports the error.
typedef bool (*SQDIRECTFUNCTION)(const HSQOBJECT *args, SQInteger nargs, HSQOBJECT *ret);
// Gives the native metamethod (say "_get") of the class at the top of the stack its shortcut.
SQRESULT sqstd_setdirect(HSQUIRRELVM v, const SQChar *metamethod, SQDIRECTFUNCTION fn);
// The user pointer of an instance whose class (or one it derives from) carries typetag; null for anything else.
SQUserPointer sqstd_instanceup(const HSQOBJECT &o, SQUserPointer typetag);
