#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests, the simulator and the Debian package
# (dpkg-dev and file for its library dependencies, appstream to check its metainfo) need; does
# nothing when all are there.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config qtbase5-dev libssl-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
          libfuse3-dev fuse3 fonts-wqy-microhei python3 strace lua5.4
          dpkg-dev file appstream)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
