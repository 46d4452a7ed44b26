#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: scripts/test.sh [--sanitize]
# --sanitize builds into build-sanitize with ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then build=build-sanitize sanitize=ON; fi
jobs=$(nproc)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRINE_SANITIZE=$sanitize >/dev/null
cmake --build "$build" -j "$jobs"
# GL tests need a display; xvfb-run gives every run its own.
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest -j "$jobs" --output-on-failure --timeout 300
