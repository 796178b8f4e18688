#!/usr/bin/env bash
# Mounts a simulated dumper volume for benches and scripts, or takes it down again.
#   scripts/sim-mount.sh mount [--root DIR] [--name NAME] [z64sim options...]
#       mounts z64sim at ROOT/NAME (ROOT: a new temporary directory, NAME: Z64), waits until the
#       volume answers and prints ROOT; use it as Z64_MOUNT_ROOT.
#   scripts/sim-mount.sh unmount ROOT
#       stops every z64sim started under ROOT, unmounts, and removes ROOT.
# The daemon's pid and log are kept in ROOT/.z64sim-NAME.pid and .log (names the discovery skips).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bin="${Z64_BIN:-$here/build/bin}"

die() { echo "sim-mount: $*" >&2; exit 1; }

is_mounted() { grep -qs " $1 fuse" /proc/mounts; }

stop_one() {  # ROOT NAME
  local root="$1" name="$2" pidfile="$1/.z64sim-$2.pid" pid i
  if [ -f "$pidfile" ]; then
    pid="$(cat "$pidfile")"
    kill -TERM "$pid" 2>/dev/null || true
    for i in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  if is_mounted "$root/$name"; then fusermount3 -u -z "$root/$name" 2>/dev/null || umount -l "$root/$name" 2>/dev/null || true; fi
  rmdir "$root/$name" 2>/dev/null || true
  rm -f "$pidfile" "$root/.z64sim-$name.log"
}

do_mount() {
  local root="" name="Z64"
  while [ $# -gt 0 ]; do
    case "$1" in
      --root) root="$2"; shift 2 ;;
      --name) name="$2"; shift 2 ;;
      *) break ;;
    esac
  done
  [ -x "$bin/z64sim" ] || die "$bin/z64sim is not built"
  [ -e /dev/fuse ] || die "/dev/fuse is missing"
  command -v fusermount3 >/dev/null || die "fusermount3 is not installed (package fuse3)"
  if [ -z "$root" ]; then root="$(mktemp -d /tmp/zsXXXXXX)"; else mkdir -p "$root"; fi
  mkdir -p "$root/$name"
  nohup "$bin/z64sim" -f "$@" "$root/$name" >"$root/.z64sim-$name.log" 2>&1 &
  local pid=$! i
  echo "$pid" >"$root/.z64sim-$name.pid"
  for i in $(seq 300); do
    if ! kill -0 "$pid" 2>/dev/null; then
      cat "$root/.z64sim-$name.log" >&2
      stop_one "$root" "$name"; rmdir "$root" 2>/dev/null || true
      die "z64sim exited before its volume answered"
    fi
    if dd if="$root/$name/V-DRIVER.DMP" of=/dev/null iflag=direct bs=1024 skip=32 count=1 status=none 2>/dev/null; then
      echo "$root"
      return 0
    fi
    sleep 0.05
  done
  stop_one "$root" "$name"; rmdir "$root" 2>/dev/null || true
  die "z64sim volume did not answer within 15 s"
}

do_unmount() {
  local root="${1:?unmount wants the mount root}" pidfile name
  [ -d "$root" ] || return 0
  for pidfile in "$root"/.z64sim-*.pid; do
    [ -e "$pidfile" ] || continue
    name="${pidfile##*/.z64sim-}"; name="${name%.pid}"
    stop_one "$root" "$name"
  done
  rmdir "$root" 2>/dev/null || true
}

case "${1:-}" in
  mount) shift; do_mount "$@" ;;
  unmount) shift; do_unmount "$@" ;;
  *) die "usage: $0 mount [--root DIR] [--name NAME] [z64sim options...] | unmount ROOT" ;;
esac
