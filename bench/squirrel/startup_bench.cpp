// What a job pays before its script runs: a VM with the io library and the error handlers, a small
// script compiled and its main chunk run, then the VM closed.
#include <benchmark/benchmark.h>

#include <cstring>

#include "sqstdaux.h"
#include "sqstdio.h"
#include "squirrel.h"

namespace {

const char kScript[] = R"(
const ROM_BASE = 0x10000000
local sizes = [4, 8, 12, 16, 32, 64]
function rom_size(mbytes) { return mbytes * 1024 * 1024 }
function header(id) { return { id = id, base = ROM_BASE, size = rom_size(sizes[id % sizes.len()]) } }
class Job {
    name = null
    constructor(n) { name = n }
    function describe() { return name + ": " + header(3).size }
}
return Job("dump").describe()
)";

void VmStartup(benchmark::State &state) {
  for (auto _ : state) {
    HSQUIRRELVM v = sq_open(1024);
    sqstd_seterrorhandlers(v);
    sq_pushroottable(v);
    sqstd_register_iolib(v);
    sq_pop(v, 1);
    if (SQ_FAILED(sq_compilebuffer(v, kScript, (SQInteger)strlen(kScript), "startup", SQTrue))) state.SkipWithError("compile");
    sq_pushroottable(v);
    if (SQ_FAILED(sq_call(v, 1, SQTrue, SQFalse))) state.SkipWithError("run");
    const SQChar *out = nullptr;
    sq_getstring(v, -1, &out);
    benchmark::DoNotOptimize(out);
    sq_close(v);
  }
}
BENCHMARK(VmStartup)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
