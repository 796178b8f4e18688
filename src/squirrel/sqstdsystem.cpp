// Standard library: environment, process clock, calendar time, shell commands and file removal/renaming.
#include "sqstdsystem.h"
#include "sqstdreg.h"
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Lets scripts reach the C runtime: each native reads its arguments from the VM stack, where slot
// 1 is 'this' and script arguments start at 2, and returns 1 with a result on top, 0 for null, or
// an error. string_arg ignores a failed read, so it relies on the type masks in system_functions,
// which the VM checks before the call.
const SQChar *string_arg(HSQUIRRELVM v, SQInteger idx)
{
    const SQChar *s = nullptr;
    sq_getstring(v, idx, &s);
    return s;
}

SQInteger system_getenv(HSQUIRRELVM v)
{
    // An unset variable gives null, a variable set to nothing an empty string.
    if (const char *value = getenv(string_arg(v, 2)))
        sq_pushstring(v, value, -1);
    else
        sq_pushnull(v);
    return 1;
}

SQInteger system_system(HSQUIRRELVM v)
{
    sq_pushinteger(v, system(string_arg(v, 2)));
    return 1;
}

SQInteger system_clock(HSQUIRRELVM v)
{
    // Dividing as doubles keeps the fraction: 1500000 ticks at 1000000 per second give 1.5.
    sq_pushfloat(v, (SQFloat)((double)clock() / (double)CLOCKS_PER_SEC));
    return 1;
}

SQInteger system_time(HSQUIRRELVM v)
{
    sq_pushinteger(v, (SQInteger)time(nullptr));
    return 1;
}

SQInteger system_remove(HSQUIRRELVM v)
{
    if (remove(string_arg(v, 2)) != 0)
        return sq_throwerror(v, "remove() failed");
    return 0;
}

SQInteger system_rename(HSQUIRRELVM v)
{
    if (rename(string_arg(v, 2), string_arg(v, 3)) != 0)
        return sq_throwerror(v, "rename() failed");
    return 0;
}

void set_integer_slot(HSQUIRRELVM v, const SQChar *name, SQInteger value)
{
    sq_pushstring(v, name, -1);
    sq_pushinteger(v, value);
    // The table sits below key and value, hence -3; both are popped, leaving it on top for the
    // next slot.
    sq_newslot(v, -3, SQFalse);
}

// date([time [, format]]): the broken-down time as a table, UTC for 'u' and local for any other format.
SQInteger system_date(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v), t = (SQInteger)time(nullptr), format = 'l';
    // The count includes 'this', so 2 means a time was given.
    if (top > 1)
        sqstd_tointeger(v, 2, &t);
    if (top > 2)
        sqstd_tointeger(v, 3, &format);
    time_t tt = (time_t)t;
    struct tm parts;
    if (!(format == 'u' ? gmtime_r(&tt, &parts) : localtime_r(&tt, &parts)))
        return sq_throwerror(v, "crt api failure");
    sq_newtable(v);
    set_integer_slot(v, "sec", parts.tm_sec);
    set_integer_slot(v, "min", parts.tm_min);
    set_integer_slot(v, "hour", parts.tm_hour);
    set_integer_slot(v, "day", parts.tm_mday);
    // Months count from 0 (January), while the year is made whole: 124 becomes 2024.
    set_integer_slot(v, "month", parts.tm_mon);
    set_integer_slot(v, "year", parts.tm_year + 1900);
    set_integer_slot(v, "wday", parts.tm_wday);
    set_integer_slot(v, "yday", parts.tm_yday);
    return 1;
}

// A positive count is exact, a negative one a minimum, 0 unchecked; both include 'this'.
const SQRegFunction system_functions[] = {
    {"getenv", system_getenv, 2, ".s"},    {"system", system_system, 2, ".s"},
    {"clock", system_clock, 0, nullptr},   {"time", system_time, 1, nullptr},
    {"date", system_date, -1, ".nn"},      {"remove", system_remove, 2, ".s"},
    {"rename", system_rename, 3, ".ss"},   {nullptr, nullptr, 0, nullptr}};

} // namespace

SQRESULT sqstd_register_systemlib(HSQUIRRELVM v)
{
    sqstd_addfunctions(v, system_functions, false);
    return SQ_OK;
}
