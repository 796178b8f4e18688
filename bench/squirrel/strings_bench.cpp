// Interning many strings of one length that differ only near their start, as the lines of a hex dump
// do: the cost per string must stay flat as their number grows (a hash that skipped bytes made it grow
// with the number of strings sharing the rest).
#include <benchmark/benchmark.h>

#include <cstring>

#include "squirrel.h"

namespace {

const char kScript[] = R"(
local n = vargv[0], tail = ""
for (local i = 0; i < 16; i++) tail += " FF"
local seen = {}
for (local a = 0; a < n; a++) seen[(1000000 + a) + ":" + tail] <- a
return seen.len()
)";

void InternEqualTails(benchmark::State &state) {
    HSQUIRRELVM v = sq_open(1024);
    if (SQ_FAILED(sq_compilebuffer(v, kScript, (SQInteger)strlen(kScript), "tails", SQTrue))) {
        state.SkipWithError("compile");
        sq_close(v);
        return;
    }
    for (auto _ : state) {
        sq_push(v, -1);
        sq_pushroottable(v);
        sq_pushinteger(v, (SQInteger)state.range(0));
        if (SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse))) state.SkipWithError("run");
        SQInteger count = 0;
        sq_getinteger(v, -1, &count);
        benchmark::DoNotOptimize(count);
        sq_pop(v, 2);
    }
    sq_close(v);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(InternEqualTails)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Complexity()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
