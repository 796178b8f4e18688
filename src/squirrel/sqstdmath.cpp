// Standard library: math functions over the C runtime, a per-VM random generator and the constants PI and RAND_MAX.
#include "sqstdmath.h"
#include "sqstdreg.h"
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr SQInteger kRandMax = 0x7FFFFFFF;
const SQChar *const kSeedKey = "std_math_seed";

double float_arg(HSQUIRRELVM v, SQInteger idx)
{
    SQFloat f = 0;
    sqstd_tofloat(v, idx, &f);
    return f;
}

// One native per C function of one float argument.
template <double (*F)(double)>
SQInteger math_unary(HSQUIRRELVM v)
{
    sq_pushfloat(v, (SQFloat)F(float_arg(v, 2)));
    return 1;
}

SQInteger math_atan2(HSQUIRRELVM v)
{
    sq_pushfloat(v, (SQFloat)atan2(float_arg(v, 2), float_arg(v, 3)));
    return 1;
}

SQInteger math_pow(HSQUIRRELVM v)
{
    sq_pushfloat(v, (SQFloat)pow(float_arg(v, 2), float_arg(v, 3)));
    return 1;
}

SQInteger math_abs(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sqstd_tointeger(v, 2, &i);
    // The most negative integer has no positive counterpart; it stays as it is (two's complement wrap).
    sq_pushinteger(v, i < 0 ? (SQInteger)(0 - (SQUnsignedInteger)i) : i);
    return 1;
}

// The generator state lives in the VM's registry, so VMs do not share a sequence.
SQInteger state_get(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v), s = 1;
    sq_pushregistrytable(v);
    sq_pushstring(v, kSeedKey, -1);
    if (SQ_SUCCEEDED(sq_rawget(v, -2)))
        sqstd_tointeger(v, -1, &s);
    sq_settop(v, top);
    return s;
}

void state_set(HSQUIRRELVM v, SQInteger s)
{
    sq_pushregistrytable(v);
    sq_pushstring(v, kSeedKey, -1);
    sq_pushinteger(v, s);
    sq_rawset(v, -3);
    sq_pop(v, 1);
}

SQInteger math_srand(HSQUIRRELVM v)
{
    SQInteger salt = 0;
    sqstd_tointeger(v, 2, &salt);
    state_set(v, salt);
    return 0;
}

SQInteger math_rand(HSQUIRRELVM v)
{
    uint64_t s = (uint64_t)state_get(v);
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    state_set(v, (SQInteger)s);
    sq_pushinteger(v, (SQInteger)((s >> 33) & (uint64_t)kRandMax));
    return 1;
}

double c_sqrt(double x) { return sqrt(x); }
double c_sin(double x) { return sin(x); }
double c_cos(double x) { return cos(x); }
double c_asin(double x) { return asin(x); }
double c_acos(double x) { return acos(x); }
double c_log(double x) { return log(x); }
double c_log10(double x) { return log10(x); }
double c_tan(double x) { return tan(x); }
double c_atan(double x) { return atan(x); }
double c_floor(double x) { return floor(x); }
double c_ceil(double x) { return ceil(x); }
double c_exp(double x) { return exp(x); }
double c_fabs(double x) { return fabs(x); }

const SQRegFunction math_functions[] = {
    {"sqrt", math_unary<c_sqrt>, 2, ".n"},   {"sin", math_unary<c_sin>, 2, ".n"},
    {"cos", math_unary<c_cos>, 2, ".n"},     {"asin", math_unary<c_asin>, 2, ".n"},
    {"acos", math_unary<c_acos>, 2, ".n"},   {"log", math_unary<c_log>, 2, ".n"},
    {"log10", math_unary<c_log10>, 2, ".n"}, {"tan", math_unary<c_tan>, 2, ".n"},
    {"atan", math_unary<c_atan>, 2, ".n"},   {"floor", math_unary<c_floor>, 2, ".n"},
    {"ceil", math_unary<c_ceil>, 2, ".n"},   {"exp", math_unary<c_exp>, 2, ".n"},
    {"fabs", math_unary<c_fabs>, 2, ".n"},   {"atan2", math_atan2, 3, ".nn"},
    {"pow", math_pow, 3, ".nn"},             {"abs", math_abs, 2, ".n"},
    {"srand", math_srand, 2, ".n"},          {"rand", math_rand, 1, nullptr},
    {nullptr, nullptr, 0, nullptr}};

} // namespace

SQRESULT sqstd_register_mathlib(HSQUIRRELVM v)
{
    sqstd_addfunctions(v, math_functions, false);
    sq_pushstring(v, "RAND_MAX", -1);
    sq_pushinteger(v, kRandMax);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "PI", -1);
    sq_pushfloat(v, (SQFloat)3.14159265358979323846);
    sq_newslot(v, -3, SQFalse);
    return SQ_OK;
}
