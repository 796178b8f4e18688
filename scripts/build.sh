#!/usr/bin/env bash
# Configures and builds one preset (default or asan) into build/ or build-asan/; both presets
# treat warnings as errors, so CI (CI=true ./test) fails on a warning in either build.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
