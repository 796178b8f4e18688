#!/usr/bin/env bash
# Makes docs/window.png, the README's picture: the window after Info and a verified dump of
# z64sim's demo cartridge, drawn on the offscreen platform (no display needed) at 96 dpi with a
# desktop's 10-point font. No database lists the made-up demo, so a DAT of the user's kind, made
# here from the demo image's sums, lists it for this run. Build first (scripts/build.sh default).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${Z64_BIN:-$PWD/build/bin}"
out="$(realpath -m "${1:-docs/window.png}")"

work="$(mktemp -d)"
root="$(scripts/sim-mount.sh mount --demo)"
trap 'scripts/sim-mount.sh unmount "$root" || true; rm -rf "$work"' EXIT

"$bin/z64sim" --write-demo-rom "$work/demo.z64"
sum() { "$1" "$work/demo.z64" | cut -d' ' -f1; }
mkdir -p "$work/data/z64aradad/dat"
cat > "$work/data/z64aradad/dat/demo.dat" <<DAT
<?xml version="1.0"?>
<datafile>
  <header><name>z64sim demo</name><version>1</version></header>
  <game name="Z64SIM Demo Cartridge">
    <rom name="Z64SIM Demo Cartridge.z64" size="$(stat -c %s "$work/demo.z64")" crc="$(python3 -c "import zlib,sys; print('%08x' % zlib.crc32(open(sys.argv[1],'rb').read()))" "$work/demo.z64")" md5="$(sum md5sum)" sha1="$(sum sha1sum)"/>
  </game>
</datafile>
DAT

mkdir -p "$(dirname "$out")"
(cd "$work" && XDG_DATA_HOME="$work/data" Z64_MOUNT_ROOT="$root" QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 \
  "$bin/window_shot" "$out")
echo "Wrote $out"
