// Fuzz target: compiles and runs arbitrary bytes as a script, or loads them as a compiled closure, under an
// instruction budget (the memory limit is libFuzzer's -rss_limit_mb). Built with clang when Z64_FUZZ is on;
// otherwise a small main replays saved inputs, so every input that once broke the engine stays a test.
#include "sqstdblob.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Enough for loops to run a while; small, because one step may cost O(n) (a += on an n-byte string), so the
// bytes a loop allocates grow with its square: 10000 steps of 'big += 4 bytes' churned 200 MB through
// ASan's quarantine and the input passed -rss_limit_mb=512.
constexpr SQInteger kBudget = 4000;

void discard(HSQUIRRELVM, const SQChar *, ...) {}

struct Bytes {
    const uint8_t *p;
    size_t left;
};

SQInteger read_bytes(SQUserPointer up, SQUserPointer dst, SQInteger size)
{
    Bytes *b = static_cast<Bytes *>(up);
    size_t n = size > 0 && (size_t)size < b->left ? (size_t)size : b->left;
    memcpy(dst, b->p, n);
    b->p += n;
    b->left -= n;
    return (SQInteger)n;
}

} // namespace

#ifdef Z64_LIBFUZZER
// A script may churn through far more memory than it holds (each += on a growing string frees the last
// one): with ASan's default quarantine of 256 MB of freed blocks that alone would pass -rss_limit_mb=512.
extern "C" const char *__asan_default_options();  // the sanitizer runtime asks for it
extern "C" const char *__asan_default_options() { return "quarantine_size_mb=64"; }
#endif

// The first byte chooses: odd loads the rest as a compiled closure, even compiles it as source.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);  // libFuzzer or the replay main calls it
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, discard, discard);
    sq_setbudget(v, kBudget);
    sq_pushroottable(v);
    // No io or system library: fuzzed scripts must not touch files or run commands.
    sqstd_register_bloblib(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    SQRESULT loaded;
    if (data[0] & 1) {
        Bytes b{data + 1, size - 1};
        loaded = sq_readclosure(v, read_bytes, &b);
    } else {
        loaded = sq_compilebuffer(v, reinterpret_cast<const SQChar *>(data + 1), (SQInteger)(size - 1), "fuzz",
                                  SQFalse);
    }
    if (SQ_SUCCEEDED(loaded)) {
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQFalse);
    }
    sq_close(v);
    return 0;
}

#ifndef Z64_LIBFUZZER
// Replays the inputs named on the command line.
int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    return 0;
}
#endif
