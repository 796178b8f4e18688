#!/usr/bin/env bash
# The installed programs against the installed z64sim mounted at ROOT/Z64, as a user runs them.
#   session.sh USR_DIR SOURCE_DIR ROOT WORK_DIR
set -euo pipefail
usr="$1" source="$2" root="$3" work="$4"
fail() { echo "FAIL: $*" >&2; exit 1; }
Z64_BIN="$usr/bin" "$source/scripts/sim-mount.sh" mount --root "$root" --demo >/dev/null
trap '"$source/scripts/sim-mount.sh" unmount "$root" || true' EXIT

"$usr/bin/z64cli" info >"$work/info.log" || { cat "$work/info.log"; fail "z64cli info"; }
grep -qx "Driver label: Z64" "$work/info.log" || { cat "$work/info.log"; fail "info shows no device"; }
# A dump proves the installed script is found in the share directory.
(cd "$work" && "$usr/bin/z64cli" dump demo.n64 >"$work/dump.log") || { cat "$work/dump.log"; fail "z64cli dump"; }
grep -qx ">Success!" "$work/dump.log" || fail "dump did not succeed"
# The window starts and keeps running until it is told to go.
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$usr/bin/z64aradad" >"$work/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || { cat "$work/window.log"; fail "z64aradad ended with $status instead of running"; }
echo "installed programs work against the dumper under $root"
