#!/usr/bin/env python3
"""Times each workload in our sq and in Lua 5.4, run as interleaved pairs (the machine drifts between minutes),
and prints the median ratio sq/Lua beside its target as a Markdown table.

With --ref PATH each pair also runs the workload through a reference Squirrel interpreter, and the table gains
the median ratio of CPU times ours / reference (target at most 0.8); the reference is a developer's tool, not
part of the build. Workloads without a Lua twin run only against the reference. The memory workloads (--memory)
compare the peak resident memory of ours and the reference's (target at most 1.1).

usage: compare.py [--sq build/bin/sq] [--lua lua5.4] [--ref PATH] [--pairs 14] [--cpu N] [--memory] [workload ...]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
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
    # against the reference only (None: no Lua twin)
    ("callbacks", "natives calling back into script (sort comparator, map, apply, filter, reduce)", None),
    ("natives", "native method calls (tointeger, len, blob writen and readn)", None),
    ("blobs", "blob writes, reads and bit operations, as a dump script does", None),
    ("gclive", "collectgarbage() over 100,000 live tables", None),
    ("gccycles", "creating and collecting cyclic garbage", None),
]

# Peak memory, ours against the reference: workload and what it holds.
MEMORY = [
    ("mem_closures", "300,000 live closures"),
    ("mem_instances", "300,000 live instances"),
    ("mem_sort", "sort of a million integers"),
    ("mem_push", "300,000 push calls"),
]
MEM_TARGET = 1.1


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


def peak(cmd):
    """Stdout and peak resident memory (KiB) of one run, taken by GNU time (Debian package time): a child of
    this script would count the memory of the Python process it was forked from."""
    with tempfile.NamedTemporaryFile("r") as f:
        _, _, out = timed(["/usr/bin/time", "-f", "%M", "-o", f.name] + cmd)
        return out, int(f.read().split()[-1])


def memory(args):
    """Peak resident memory of ours and the reference's on the memory workloads, median of the pairs."""
    print("| program | ours, KiB | reference, KiB | ours / reference | target |")
    print("|---|---|---|---|---|")
    failed = False
    for name, what in MEMORY:
        script = os.path.join(HERE, name + ".nut")
        ours, ref = [], []
        for _ in range(args.pairs):
            out_sq, rss_sq = peak([args.sq, script])
            out_ref, rss_ref = peak([args.ref, script])
            if out_ref != out_sq:
                sys.exit("%s: output differs from the reference's: %r vs %r" % (name, out_sq, out_ref))
            ours.append(rss_sq)
            ref.append(rss_ref)
        ratio = statistics.median(ours) / statistics.median(ref)
        failed |= ratio > MEM_TARGET
        print("| %s | %d | %d | %.2f | %.2f |" % (what, statistics.median(ours), statistics.median(ref), ratio,
                                                   MEM_TARGET), flush=True)
    return 1 if failed else 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sq", default=os.path.join(HERE, "..", "..", "build", "bin", "sq"))
    ap.add_argument("--lua", default="lua5.4")
    ap.add_argument("--ref", help="a reference Squirrel interpreter: adds the CPU time ratio ours / reference")
    ap.add_argument("--pairs", type=int, default=14)
    ap.add_argument("--cpu", type=int, help="run everything on this CPU only (the children inherit it)")
    ap.add_argument("--memory", action="store_true", help="compare peak memory with the reference's instead")
    ap.add_argument("names", nargs="*")
    args = ap.parse_args()
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})
    if args.memory:
        if not args.ref:
            sys.exit("--memory needs --ref")
        return memory(args)
    chosen = [w for w in WORKLOADS if (not args.names or w[0] in args.names) and (args.ref or w[2] is not None)]
    refcols = " ours / reference, CPU (median) | target |" if args.ref else ""
    print("| workload | ours / Lua 5.4 (median of %d pairs) | fastest / fastest | target |%s" % (args.pairs, refcols))
    print("|---|---|---|---|" + ("---|---|" if args.ref else ""))
    failed = False
    for name, what, target in chosen:
        ratios, sq_times, lua_times, ref_ratios = [], [], [], []
        script = os.path.join(HERE, name + ".nut")
        for _ in range(args.pairs):
            t_sq, cpu_sq, out_sq = timed([args.sq, script])
            if target is not None:
                t_lua, _, out_lua = timed([args.lua, os.path.join(HERE, name + ".lua")])
                # Integer checksums must agree; the float workload differs by design (32-bit floats here).
                if name != "floats" and out_sq != out_lua:
                    sys.exit("%s: checksums differ: %r vs %r" % (name, out_sq, out_lua))
                ratios.append(t_sq / t_lua)
                sq_times.append(t_sq)
                lua_times.append(t_lua)
            if args.ref:
                _, cpu_ref, out_ref = timed([args.ref, script])
                if out_ref != out_sq:
                    sys.exit("%s: output differs from the reference's: %r vs %r" % (name, out_sq, out_ref))
                ref_ratios.append(cpu_sq / cpu_ref)
        if target is None:
            row = "| %s | - | - | - |" % what
        else:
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
