#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from the build tree, unpacked into a
# temporary root, and its programs run from there; the simulated dumper is mounted where a
# desktop mounts it for a user with a long name.
#   deb_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build="$1" source="$2" version="$3"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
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

for program in z64aradad z64cli z64sim sq; do
  out="$(QT_QPA_PLATFORM=offscreen "$usr/bin/$program" --version)" || fail "$program --version"
  [ "$out" = "$program (Z64 Aradad) $version" ] || fail "$program --version said: $out"
  out="$("$usr/bin/$program" --help)" || fail "$program --help"
  [[ "$out" == *"usage: $program"* ]] || fail "$program --help said: $out"
done
if [ ! -e /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
  [ "${CI:-}" != "true" ] || fail "z64sim cannot run under CI=true"
  echo "SKIP: no FUSE here for the simulated dumper"
  exit 77
fi
user="a-user-name-longer-than-eight-characters"
# Where the desktop mounts it, found without Z64_MOUNT_ROOT: in a private mount namespace with
# its own /run where that is allowed, else under a temporary directory named by the variable.
if unshare -m --propagation private true 2>/dev/null; then
  env -u Z64_MOUNT_ROOT USER="$user" unshare -m --propagation private \
    sh -c 'mount -t tmpfs tmpfs /run && exec "$@"' sh \
    bash "$source/tests/package/session.sh" "$usr" "$source" "/run/media/$user" "$tmp"
else
  Z64_MOUNT_ROOT="$tmp/run/media/$user" \
    bash "$source/tests/package/session.sh" "$usr" "$source" "$tmp/run/media/$user" "$tmp"
fi
