#!/usr/bin/env bash
# Sets up, builds and runs every test. Usage: scripts/test.sh [--sanitize]
# --sanitize builds into build-sanitize with ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build sanitize=OFF
if [ "${1:-}" = "--sanitize" ]; then build=build-sanitize sanitize=ON; fi
jobs=$(nproc)

# Ninja for new build trees (an existing one keeps its generator). The
# benchmarks are not built here: no step of the tests runs them.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
started=$(date +%s)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRINE_SANITIZE=$sanitize \
  -DVELTRINE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"
built=$(date +%s)
echo "test: the $build build took $(( built - started )) s"

# GL tests need a display; xvfb-run gives every run its own. Two slots a
# core: a test counts as two of them, one that mostly waits on the clock as
# one (cmake/VeltrineTesting.cmake).
cd "$build"
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" ctest -j $(( 2 * jobs )) --output-on-failure --timeout 300 ||
  status=$?
echo "test: the tests of $build took $(( $(date +%s) - built )) s"
exit $status
