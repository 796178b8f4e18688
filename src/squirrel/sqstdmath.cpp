// Standard library: math functions over the C runtime, a per-VM random generator and the constants PI and RAND_MAX.
#include "sqstdmath.h"
#include "sqstdreg.h"
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr SQInteger kRandMax = 0x7FFFFFFF;
const SQChar *const kSeedKey = "std_math_seed";

SQFloat float_arg(HSQUIRRELVM v, SQInteger idx)
{
    SQFloat f = 0;
    sqstd_tofloat(v, idx, &f);
    return f;
}

// One native per C function of one float argument. The functions are the C library's single precision
// ones (sinf...), as Squirrel 3.1 calls them on its floats: their last bit may differ from the double
// result rounded.
template <SQFloat (*F)(SQFloat)>
SQInteger math_unary(HSQUIRRELVM v)
{
    sq_pushfloat(v, F(float_arg(v, 2)));
    return 1;
}

SQInteger math_atan2(HSQUIRRELVM v)
{
    sq_pushfloat(v, std::atan2(float_arg(v, 2), float_arg(v, 3)));
    return 1;
}

SQInteger math_pow(HSQUIRRELVM v)
{
    sq_pushfloat(v, std::pow(float_arg(v, 2), float_arg(v, 3)));
    return 1;
}

SQInteger math_abs(HSQUIRRELVM v)
{
    SQInteger i = 0;
    sqstd_tointeger(v, 2, &i);
    // abs() of the C library on an int: the integer is cut to 32 bits first, and the most negative
    // one stays as it is.
    int32_t n = (int32_t)i;
    sq_pushinteger(v, n < 0 ? (SQInteger)(int32_t)(0u - (uint32_t)n) : n);
    return 1;
}

// The sequence of the C library's rand(): an additive generator over 34 words seeded by a
// multiplicative one, its first 310 outputs dropped. The state lives in the VM's registry, so VMs do
// not share a sequence; a VM that never called srand starts as srand(1) does.
struct RandState {
    static constexpr int kWords = 34;
    uint32_t r[kWords];
    int next; // index of the word the next output replaces

    void Seed(uint32_t seed)
    {
        int32_t word = (int32_t)(seed ? seed : 1);
        r[0] = (uint32_t)word;
        for (int i = 1; i < 31; i++) {
            // 16807 * word mod (2^31 - 1) without overflow
            int32_t hi = word / 127773, lo = word % 127773;
            word = 16807 * lo - 2836 * hi;
            if (word < 0)
                word += 2147483647;
            r[i] = (uint32_t)word;
        }
        for (int i = 31; i < kWords; i++)
            r[i] = r[i - 31];
        next = 0;
        for (int i = 0; i < 310; i++)
            Next();
    }
    uint32_t Next()
    {
        uint32_t o = r[(next + kWords - 31) % kWords] + r[(next + kWords - 3) % kWords];
        r[next] = o;
        next = (next + 1) % kWords;
        return o >> 1;
    }
};

RandState *rand_state(HSQUIRRELVM v)
{
    SQInteger top = sq_gettop(v);
    sq_pushregistrytable(v);
    sq_pushstring(v, kSeedKey, -1);
    SQUserPointer p = nullptr;
    if (SQ_SUCCEEDED(sq_rawget(v, -2))) {
        sq_getuserdata(v, -1, &p, nullptr);
    } else {
        sq_pushstring(v, kSeedKey, -1);
        p = sq_newuserdata(v, sizeof(RandState));
        static_cast<RandState *>(p)->Seed(1);
        sq_rawset(v, -3);
    }
    sq_settop(v, top);
    return static_cast<RandState *>(p);
}

SQInteger math_srand(HSQUIRRELVM v)
{
    SQInteger seed = 0;
    sqstd_tointeger(v, 2, &seed);
    rand_state(v)->Seed((uint32_t)seed);
    return 0;
}

SQInteger math_rand(HSQUIRRELVM v)
{
    sq_pushinteger(v, (SQInteger)rand_state(v)->Next());
    return 1;
}

SQFloat c_sqrt(SQFloat x) { return std::sqrt(x); }
SQFloat c_sin(SQFloat x) { return std::sin(x); }
SQFloat c_cos(SQFloat x) { return std::cos(x); }
SQFloat c_asin(SQFloat x) { return std::asin(x); }
SQFloat c_acos(SQFloat x) { return std::acos(x); }
SQFloat c_log(SQFloat x) { return std::log(x); }
SQFloat c_log10(SQFloat x) { return std::log10(x); }
SQFloat c_tan(SQFloat x) { return std::tan(x); }
SQFloat c_atan(SQFloat x) { return std::atan(x); }
SQFloat c_floor(SQFloat x) { return std::floor(x); }
SQFloat c_ceil(SQFloat x) { return std::ceil(x); }
SQFloat c_exp(SQFloat x) { return std::exp(x); }
SQFloat c_fabs(SQFloat x) { return std::fabs(x); }

const SQRegFunction math_functions[] = {
    {"sqrt", math_unary<c_sqrt>, 2, ".n"},   {"sin", math_unary<c_sin>, 2, ".n"},
    {"cos", math_unary<c_cos>, 2, ".n"},     {"asin", math_unary<c_asin>, 2, ".n"},
    {"acos", math_unary<c_acos>, 2, ".n"},   {"log", math_unary<c_log>, 2, ".n"},
    {"log10", math_unary<c_log10>, 2, ".n"}, {"tan", math_unary<c_tan>, 2, ".n"},
    {"atan", math_unary<c_atan>, 2, ".n"},   {"ceil", math_unary<c_ceil>, 2, ".n"},
    {"floor", math_unary<c_floor>, 2, ".n"}, {"exp", math_unary<c_exp>, 2, ".n"},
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
