#!/usr/bin/env bash
# Configures and builds one preset (default or asan) into build/ or build-asan/; with CI=true
# warnings are errors.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
# CI turns every warning into an error; a developer's build only shows them.
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake --preset "$preset" -DZ64_WERROR="$werror" >/dev/null
cmake --build --preset "$preset"
