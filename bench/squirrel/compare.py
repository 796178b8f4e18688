#!/usr/bin/env python3
"""Times each workload in our sq and in Lua 5.4, run as interleaved pairs (the machine drifts between minutes),
and prints the median ratio sq/Lua beside its target as a Markdown table.

usage: compare.py [--sq build/bin/sq] [--lua lua5.4] [--pairs 14] [--cpu N] [workload ...]
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# Workload, what it measures, and the ratio reference/Lua 5.4 that ours must not exceed.
WORKLOADS = [
    ("fib", "recursive fibonacci", 2.7),
    ("loops", "nested loops with integer arithmetic", 2.75),
    ("floats", "float arithmetic in a loop", 2.1),
    ("tables", "table insert and lookup, string and integer keys", 0.87),
    ("arrays", "array push, sort, iteration", 2.0),
    ("strings", "string building and concatenation", 1.8),
    ("methods", "method calls on class instances", 2.1),
    ("closures", "closure calls", 2.1),
]


def timed(cmd):
    start = time.perf_counter()
    out = subprocess.run(cmd, capture_output=True, check=True).stdout
    return time.perf_counter() - start, out.strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sq", default=os.path.join(HERE, "..", "..", "build", "bin", "sq"))
    ap.add_argument("--lua", default="lua5.4")
    ap.add_argument("--pairs", type=int, default=14)
    ap.add_argument("--cpu", type=int, help="run everything on this CPU only (the children inherit it)")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    chosen = [w for w in WORKLOADS if not args.names or w[0] in args.names]
    print("| workload | ours / Lua 5.4 (median of %d pairs) | fastest / fastest | target |" % args.pairs)
    print("|---|---|---|---|")
    failed = False
    for name, what, target in chosen:
        ratios, sq_times, lua_times = [], [], []
        for _ in range(args.pairs):
            t_sq, out_sq = timed([args.sq, os.path.join(HERE, name + ".nut")])
            t_lua, out_lua = timed([args.lua, os.path.join(HERE, name + ".lua")])
            # Integer checksums must agree; the float workload differs by design (32-bit floats here).
            if name != "floats" and out_sq != out_lua:
                sys.exit("%s: checksums differ: %r vs %r" % (name, out_sq, out_lua))
            ratios.append(t_sq / t_lua)
            sq_times.append(t_sq)
            lua_times.append(t_lua)
        ratio = statistics.median(ratios)
        failed |= ratio > target
        print("| %s | %.2f | %.2f | %.2f |" % (what, ratio, min(sq_times) / min(lua_times), target), flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
