// Standard library: the error handlers that print a script error report and its call stack.
#pragma once
#include "squirrel.h"

SQUIRREL_API void sqstd_seterrorhandlers(HSQUIRRELVM v);
SQUIRREL_API void sqstd_printcallstack(HSQUIRRELVM v);
