#!/usr/bin/env bash
# The main job on the simulated dumper: mounts z64sim with its demo cartridge under a private
# temporary mount root and opens the window on it; the volume goes away when the window closes.
# Without a display the same session (info, dump, read-save) runs through z64cli instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${Z64_BIN:-$PWD/build/bin}"
# About a USB 1.1 dumper's speed, so the progress bar has something to show.
rate=1048576

root="$(scripts/sim-mount.sh mount --demo --rate "$rate")"
trap 'scripts/sim-mount.sh unmount "$root" || true' EXIT
trap 'exit 130' INT TERM
export Z64_MOUNT_ROOT="$root"
echo "Simulated dumper with the demo cartridge mounted under $root"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/z64aradad"
  exit 0
fi

out="$PWD/build/demo"
mkdir -p "$out"
echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the same session through z64cli."
status=0
"$bin/z64cli" info || status=1
"$bin/z64cli" dump "$out/demo.n64" || status=1
"$bin/z64cli" read-save "$out/demo.sav" || status=1
echo "The ROM image went to $out/demo.n64 and the save to $out/demo.sav."
exit "$status"
