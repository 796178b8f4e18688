// Fuzz target: compiles and runs arbitrary bytes as a script, or loads them as a compiled closure, under an
// instruction budget (natives' work is charged to it too) and a memory bound of its own, so inputs end in a
// script error, not in libFuzzer's timeout or -rss_limit_mb. Built with clang when Z64_FUZZ is on; otherwise a
// small main replays saved inputs, so every input that once broke the engine stays a test.
#include "sqstdblob.h"
#include "sqstdmath.h"
#include "sqstdstring.h"
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

namespace {

// The engine allocates everything through operator new; past this many live bytes of one input it fails
// with bad_alloc, which the engine reports as "out of memory".
constexpr size_t kMemoryLimit = size_t(96) << 20;
// Each block starts with its size, keeping the rest of it aligned as operator new must.
constexpr size_t kHeader = alignof(std::max_align_t);
size_t live_bytes = 0;
size_t ceiling = SIZE_MAX; // live bytes allowed: kMemoryLimit above what was live when the input started

void *counted_new(size_t n)
{
    if (live_bytes > ceiling || n > ceiling - live_bytes)
        throw std::bad_alloc();
    void *p = malloc(n + kHeader);
    if (!p)
        throw std::bad_alloc();
    *static_cast<size_t *>(p) = n;
    live_bytes += n;
    return static_cast<char *>(p) + kHeader;
}

void counted_delete(void *p) noexcept
{
    if (!p)
        return;
    char *block = static_cast<char *>(p) - kHeader;
    live_bytes -= *reinterpret_cast<size_t *>(block);
    free(block);
}

// Enough for loops to run a while. Work inside natives and string building is charged to it by size (a step
// per 64 bytes or elements), so no step costs more than a bounded amount of time or memory.
constexpr SQInteger kBudget = 20000;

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

void *operator new(size_t n) { return counted_new(n); }
void *operator new[](size_t n) { return counted_new(n); }
void *operator new(size_t n, const std::nothrow_t &) noexcept
{
    try {
        return counted_new(n);
    } catch (std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](size_t n, const std::nothrow_t &t) noexcept { return operator new(n, t); }
void operator delete(void *p) noexcept { counted_delete(p); }
void operator delete[](void *p) noexcept { counted_delete(p); }
void operator delete(void *p, size_t) noexcept { counted_delete(p); }
void operator delete[](void *p, size_t) noexcept { counted_delete(p); }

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
    ceiling = live_bytes + kMemoryLimit;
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
    ceiling = SIZE_MAX;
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
