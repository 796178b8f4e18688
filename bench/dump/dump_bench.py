#!/usr/bin/env python3
"""Dump throughput and memory of z64cli against the raw transport, on a mounted z64sim.

Raw transport: `dd iflag=direct bs=12M` reading the ROM size from DUMP.ROM plus `dd oflag=direct`
writing as many bytes into the output folder. z64cli: `z64cli dump` of the same image into the
same folder, its peak resident size taken from the kernel's accounting of the finished child.
Prints the median of each figure over the runs and whether the goals hold (time <= 1.10 x raw,
peak RSS <= ROM size + 24 MiB); exits 1 when a goal is missed. With --compare-bin (repeatable),
other builds' z64cli (one without a change under study) dump in every run too, the z64cli dumps of
a run in turns starting with a different one each run, and the ratio of the medians is printed
with the median of the ratios within each run.
"""
import argparse
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

MiB = 1 << 20
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))


def write_image(path, size):
    # Cartridge order, checksum words the table does not know, so --size decides the dump size.
    body = bytearray(os.urandom(size))
    body[0:4] = b"\x80\x37\x12\x40"
    body[0x10:0x18] = struct.pack(">II", 0x12345678, 0x9ABCDEF0)
    with open(path, "wb") as f:
        f.write(body)


def timed(cmd, **kw):
    """Wall time and peak resident size of one command. The peak comes from /usr/bin/time when
    it is installed: the kernel's figure for a child of this process would also count the pages
    the child shared with us between fork and exec."""
    meter = ["/usr/bin/time", "-f", "%M"] if os.access("/usr/bin/time", os.X_OK) else []
    start = time.monotonic()
    proc = subprocess.Popen(meter + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kw)
    _, status, usage = os.wait4(proc.pid, 0)
    elapsed = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    peak_kib = int(proc.stderr.read().split()[-1]) if meter else usage.ru_maxrss
    return elapsed, peak_kib * 1024


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.environ.get("Z64_BIN", os.path.join(SOURCE, "build", "bin")))
    ap.add_argument("--size", type=int, default=64 * MiB)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--out", default=None, help="output folder (default: a new temporary folder)")
    ap.add_argument("--compare-bin", action="append", default=[],
                    help="folder of another build's z64cli to time beside this one (repeatable)")
    ap.add_argument("--rate", type=int, default=0, help="z64sim --rate: the simulated dumper's bytes per second")
    args = ap.parse_args()

    env = dict(os.environ, Z64_BIN=args.bin)
    with tempfile.TemporaryDirectory(dir=args.out) as work:
        image = os.path.join(work, "image.z64")
        write_image(image, args.size)
        mount = [os.path.join(SOURCE, "scripts", "sim-mount.sh")]
        rate = ["--rate", str(args.rate)] if args.rate else []
        root = subprocess.run(mount + ["mount", "--rom", image] + rate, env=env, check=True,
                              capture_output=True, text=True).stdout.strip().splitlines()[-1]
        try:
            env["Z64_MOUNT_ROOT"] = root
            dump_rom = os.path.join(root, "Z64", "DUMP.ROM")
            pieces = -(-args.size // (12 * MiB))
            bins = [args.bin] + args.compare_bin
            times = [[] for _ in bins]
            raw, rss = [], []
            for run in range(args.runs):
                t_read, _ = timed(["dd", f"if={dump_rom}", "of=/dev/null", "iflag=direct", "bs=12M",
                                   f"count={pieces}"])
                t_write, _ = timed(["dd", "if=/dev/zero", f"of={os.path.join(work, 'raw.bin')}", "oflag=direct",
                                    "bs=16M", f"count={-(-args.size // (16 * MiB))}"])
                raw.append(t_read + t_write)
                out = os.path.join(work, "out.n64")
                for k in range(len(bins)):
                    which = (run + k) % len(bins)
                    t, peak = timed([os.path.join(bins[which], "z64cli"), "dump", out, "--size", str(args.size)],
                                    env=env)
                    times[which].append(t)
                    if which == 0:
                        rss.append(peak)
                    with open(out, "rb") as a, open(image, "rb") as b:
                        if a.read() != b.read():
                            sys.exit(f"the dump of {bins[which]} differs from the image")
        finally:
            subprocess.run(mount + ["unmount", root], env=env)

    t_raw, t_cli, peak = statistics.median(raw), statistics.median(times[0]), max(rss)
    ratio = t_cli / t_raw
    limit = args.size + 24 * MiB
    print(f"ROM size          {args.size / MiB:.0f} MiB, {args.runs} runs (medians)")
    print(f"raw transport     {t_raw:.3f} s  ({args.size / MiB / t_raw:.1f} MiB/s)")
    print(f"z64cli dump       {t_cli:.3f} s  ({args.size / MiB / t_cli:.1f} MiB/s)")
    print(f"time ratio        {ratio:.3f}  (goal <= 1.10: {'met' if ratio <= 1.10 else 'MISSED'})")
    print(f"z64cli peak RSS   {peak / MiB:.1f} MiB  (goal <= {limit / MiB:.0f} MiB: {'met' if peak <= limit else 'MISSED'})")
    for folder, other in zip(args.compare_bin, times[1:]):
        t_other = statistics.median(other)
        # The load of a shared machine drifts between runs; the ratio within each run follows it less.
        paired = statistics.median(a / b for a, b in zip(times[0], other))
        print(f"compared z64cli   {t_other:.3f} s  (this / compared: {t_cli / t_other:.3f}; median of the runs' "
              f"ratios {paired:.3f})  {folder}")
    return 0 if ratio <= 1.10 and peak <= limit else 1


if __name__ == "__main__":
    sys.exit(main())
