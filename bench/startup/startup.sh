#!/usr/bin/env bash
# Start-up to the first shown window, offscreen: the program's window against a minimal widgets
# program with one empty dialog, run alternately in the same session. Prints the median of RUNS
# for each and their ratio.  Usage: startup.sh DIR_WITH_PROBES [RUNS]
set -euo pipefail
dir="$1"
runs="${2:-21}"
export QT_QPA_PLATFORM=offscreen

elapsed_us() {  # one run of a probe, in microseconds
  local start end
  start=$(date +%s%N)
  "$1" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# One unmeasured round warms the file cache for both.
elapsed_us "$dir/bench_startup_dialog" >/dev/null
elapsed_us "$dir/bench_startup_window" >/dev/null
dialog=() window=()
for _ in $(seq "$runs"); do
  dialog+=("$(elapsed_us "$dir/bench_startup_dialog")")
  window+=("$(elapsed_us "$dir/bench_startup_window")")
done
d=$(printf '%s\n' "${dialog[@]}" | median)
w=$(printf '%s\n' "${window[@]}" | median)
echo "empty dialog:  ${d} us (median of $runs)"
echo "main window:   ${w} us (median of $runs)"
awk -v w="$w" -v d="$d" 'BEGIN { printf "ratio window / dialog: %.2f (limit 1.50)\n", w / d }'
