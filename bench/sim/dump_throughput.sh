#!/usr/bin/env bash
# Reads 64 MiB of DUMP.ROM through a mounted z64sim with `dd iflag=direct bs=12M`, and the same
# bytes from a local file with O_DIRECT, and prints both throughputs and their ratio.
#   bench/sim/dump_throughput.sh [RUNS]    (best of RUNS, default 3; needs build/bin/z64sim)
# The local file lies in build/bench/ (a disk file system; tmpfs refuses O_DIRECT).
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-3}"
work="$here/build/bench"
mkdir -p "$work"
image="$work/dump64.bin"
init="$work/n64_init.cmd"

root="$("$here/scripts/sim-mount.sh" mount --demo)"
trap '"$here/scripts/sim-mount.sh" unmount "$root"; rm -f "$image" "$init"' EXIT
vol="$root/Z64"

# The N64 init sector ("Z", group 0x10, operation 0x01, CRC 0xB37F) puts the read position at the ROM's start.
{ printf 'Z\x10\x01'; head -c 507 /dev/zero; printf '\xb3\x7f'; } >"$init"
send_init() { dd if="$init" of="$vol/CMD.CMD" oflag=direct bs=512 status=none; }

# Seconds taken by one dd of 64 MiB, from dd's own report.
time_dd() { dd "$@" bs=12M count=64M iflag=direct,count_bytes of=/dev/null 2>&1 | awk '/copied/ { print $(NF-3) }'; }

send_init
dd if="$vol/DUMP.ROM" of="$image" bs=12M count=64M iflag=direct,count_bytes status=none

best_mount="" best_local=""
for _ in $(seq "$runs"); do
  send_init
  t="$(time_dd if="$vol/DUMP.ROM")"
  best_mount="$(echo "$t ${best_mount:-$t}" | awk '{ print ($1 < $2) ? $1 : $2 }')"
  t="$(time_dd if="$image")"
  best_local="$(echo "$t ${best_local:-$t}" | awk '{ print ($1 < $2) ? $1 : $2 }')"
done

awk -v m="$best_mount" -v l="$best_local" 'BEGIN {
  mb = 64 * 1048576 / 1e6
  printf "DUMP.ROM through z64sim: %8.1f MB/s (64 MiB in %.3f s)\n", mb / m, m
  printf "local file, O_DIRECT:    %8.1f MB/s (64 MiB in %.3f s)\n", mb / l, l
  printf "ratio mount/local:       %8.2f\n", l / m
}'
