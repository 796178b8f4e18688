// Standard library: math functions and constants.
#pragma once
#include "squirrel.h"

SQUIRREL_API SQRESULT sqstd_register_mathlib(HSQUIRRELVM v);
