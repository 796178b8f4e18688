#!/usr/bin/env bash
# Makes docs/window.png, the README's picture: the window after Info and a dump of z64sim's demo
# cartridge, drawn on the offscreen platform (no display needed) at 96 dpi with a desktop's
# 10-point font. Build first (scripts/build.sh default).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${Z64_BIN:-$PWD/build/bin}"
out="${1:-docs/window.png}"

root="$(scripts/sim-mount.sh mount --demo)"
trap 'scripts/sim-mount.sh unmount "$root" || true' EXIT
mkdir -p "$(dirname "$out")"
Z64_MOUNT_ROOT="$root" QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 \
  "$bin/window_shot" "$out"
echo "Wrote $out"
