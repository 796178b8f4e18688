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
