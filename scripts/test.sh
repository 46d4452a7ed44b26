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

# GL tests need a display; xvfb-run gives every run its own. Two "cores" a
# core, of which a busy test takes two; the cases that mostly wait on the
# clock take none and run beside them, each in a place of its own in -j
# (cmake/VeltrineTesting.cmake).
cd "$build"
waiting=$(ctest -N -L '^waiting$' | grep -c 'Test *#' || true)
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cores": [{"id": "0", "slots": %d}]}]}\n' \
  $(( 2 * jobs )) >ctest-resources.json
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" ctest -j $(( 2 * jobs + waiting )) --resource-spec-file ctest-resources.json \
  --output-on-failure --timeout 300 || status=$?
echo "test: the tests of $build took $(( $(date +%s) - built )) s"
exit $status
