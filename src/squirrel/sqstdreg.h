// Standard library internals: registering functions and keeping library classes in the registry.
#pragma once
#include "squirrel.h"

// Adds every entry of `fns` (name, function, paramscheck, typemask) to the table or class at the top.
void sqstd_addfunctions(HSQUIRRELVM v, const SQRegFunction *fns, bool asstatic);

// Pushes the class registered under `name` in the registry, creating it first with `create` (which
// must push a class) when absent. The classes live in the registry so that libraries find each other
// without depending on the root table.
SQRESULT sqstd_pushclass(HSQUIRRELVM v, const SQChar *name, SQRESULT (*create)(HSQUIRRELVM));
