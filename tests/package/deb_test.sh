#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from the build tree, unpacked into a
# temporary root, and its programs run from there; the simulated dumper is mounted under a
# desktop's mount root for a user with a long name.
#   deb_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build="$1" source="$2" version="$3"
tmp="$(mktemp -d)"
root=""
cleanup() {
  [ -z "$root" ] || "$source/scripts/sim-mount.sh" unmount "$root" || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=("$tmp"/pkg/*.deb)
[ -f "${deb[0]}" ] || fail "no .deb in $tmp/pkg"
dpkg-deb -x "${deb[0]}" "$tmp/root"
usr="$tmp/root/usr"
for f in bin/z64aradad bin/z64cli bin/z64sim bin/sq share/z64aradad/mapper/n64.nut \
         share/applications/org.example.z64aradad.desktop \
         share/icons/hicolor/scalable/apps/org.example.z64aradad.svg \
         share/metainfo/org.example.z64aradad.metainfo.xml; do
  [ -e "$usr/$f" ] || fail "the package lacks /usr/$f"
done
[ ! -e "$usr/bin/mapper" ] || fail "the script is installed beside the binaries in /usr/bin"
dpkg-deb -f "${deb[0]}" Version | grep -qx "$version" || fail "package version is not $version"

export QT_QPA_PLATFORM=offscreen
for program in z64aradad z64cli z64sim sq; do
  out="$("$usr/bin/$program" --version)" || fail "$program --version"
  [ "$out" = "$program (Z64 Aradad) $version" ] || fail "$program --version said: $out"
  "$usr/bin/$program" --help | grep -q "usage: $program" || fail "$program --help"
done
# The window starts and keeps running until it is told to go.
status=0
timeout 3 "$usr/bin/z64aradad" >"$tmp/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$tmp/window.log"; fail "z64aradad ended with $status instead of running"; }

if [ ! -e /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
  [ "${CI:-}" != "true" ] || fail "z64sim cannot run under CI=true"
  echo "SKIP: no FUSE here for the simulated dumper"
  exit 77
fi
user="a-user-name-longer-than-eight-characters"
root="$(Z64_BIN="$usr/bin" "$source/scripts/sim-mount.sh" mount --root "$tmp/run/media/$user" --demo)"
export Z64_MOUNT_ROOT="$root"
"$usr/bin/z64cli" info >"$tmp/info.log" || { cat "$tmp/info.log"; fail "z64cli info"; }
grep -qx "Driver label: Z64" "$tmp/info.log" || { cat "$tmp/info.log"; fail "info shows no device"; }
# A dump proves the installed script is found in the share directory.
(cd "$tmp" && "$usr/bin/z64cli" dump demo.n64 >"$tmp/dump.log") || { cat "$tmp/dump.log"; fail "z64cli dump"; }
grep -qx ">Success!" "$tmp/dump.log" || fail "dump did not succeed"
echo "package ${deb[0]##*/}: installed programs answer and work against $root"
