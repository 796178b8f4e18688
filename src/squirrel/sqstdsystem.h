// Standard library: system functions (environment, clock, date, files).
#pragma once
#include "squirrel.h"

SQUIRREL_API SQRESULT sqstd_register_systemlib(HSQUIRRELVM v);
