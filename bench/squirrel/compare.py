#!/usr/bin/env python3
"""Times each workload in our sq and in Lua 5.4, run as interleaved pairs (the machine drifts between minutes),
and prints the median ratio sq/Lua beside its target as a Markdown table.

With --ref PATH each pair also runs the workload through a reference Squirrel interpreter, and the table gains
the median ratio of CPU times ours / reference (target at most 0.8); the reference is a developer's tool, not
part of the build.

usage: compare.py [--sq build/bin/sq] [--lua lua5.4] [--ref PATH] [--pairs 14] [--cpu N] [workload ...]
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


# Our CPU time (user + system) must stay at or below this share of the reference interpreter's.
REF_TARGET = 0.8


def timed(cmd):
    """Wall time, CPU time (user + system) and stdout of one run."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit("%s failed with status %d" % (" ".join(cmd), proc.returncode))
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime, out.strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sq", default=os.path.join(HERE, "..", "..", "build", "bin", "sq"))
    ap.add_argument("--lua", default="lua5.4")
    ap.add_argument("--ref", help="a reference Squirrel interpreter: adds the CPU time ratio ours / reference")
    ap.add_argument("--pairs", type=int, default=14)
    ap.add_argument("--cpu", type=int, help="run everything on this CPU only (the children inherit it)")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    chosen = [w for w in WORKLOADS if not args.names or w[0] in args.names]
    refcols = " ours / reference, CPU (median) | target |" if args.ref else ""
    print("| workload | ours / Lua 5.4 (median of %d pairs) | fastest / fastest | target |%s" % (args.pairs, refcols))
    print("|---|---|---|---|" + ("---|---|" if args.ref else ""))
    failed = False
    for name, what, target in chosen:
        ratios, sq_times, lua_times, ref_ratios = [], [], [], []
        script = os.path.join(HERE, name + ".nut")
        for _ in range(args.pairs):
            t_sq, cpu_sq, out_sq = timed([args.sq, script])
            t_lua, _, out_lua = timed([args.lua, os.path.join(HERE, name + ".lua")])
            # Integer checksums must agree; the float workload differs by design (32-bit floats here).
            if name != "floats" and out_sq != out_lua:
                sys.exit("%s: checksums differ: %r vs %r" % (name, out_sq, out_lua))
            if args.ref:
                _, cpu_ref, out_ref = timed([args.ref, script])
                if out_ref != out_sq:
                    sys.exit("%s: output differs from the reference's: %r vs %r" % (name, out_sq, out_ref))
                ref_ratios.append(cpu_sq / cpu_ref)
            ratios.append(t_sq / t_lua)
            sq_times.append(t_sq)
            lua_times.append(t_lua)
        ratio = statistics.median(ratios)
        failed |= ratio > target
        row = "| %s | %.2f | %.2f | %.2f |" % (what, ratio, min(sq_times) / min(lua_times), target)
        if args.ref:
            ref_ratio = statistics.median(ref_ratios)
            failed |= ref_ratio > REF_TARGET
            row += " %.2f | %.2f |" % (ref_ratio, REF_TARGET)
        print(row, flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
