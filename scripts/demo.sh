#!/usr/bin/env bash
# The main job on the simulated dumper (filled in as the simulator and the front ends arrive).
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Built into build/bin:"
ls build/bin
