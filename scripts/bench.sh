#!/usr/bin/env bash
# Sets up, builds the hot-path benchmarks and the client into build-bench and
# prints one line per row: `<row>: <ratio> by time[, <ratio> by
# instructions]; <measured> / <baseline> (aim ...)`.
# Usage: scripts/bench.sh [--instructions]
# --instructions adds instruction ratios from callgrind (about two minutes
# more); the full logs land in build-bench/bench-logs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build-bench
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRINE_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target bench_bindings bench_script bench_app bench_conversions \
  bench_net veltrine >/dev/null
# The scale rows: each program times its own two sizes and prints its lines.
cmake --build "$build" -j "$(nproc)" --target bench_step_scale bench_stage_scale >/dev/null
# The physics-step rows: one program built here and against the engine of
# the baseline commit, whose files are unpacked under build-bench (the
# program itself, the same in both, copied in).
cmake --build "$build" -j "$(nproc)" --target bench_physics_step >/dev/null
physics_baseline=${VELTRINE_PHYSICS_BASELINE:-063e13e}
baseline_tree=$build/baseline-$physics_baseline
if [ ! -f "$baseline_tree/.unpacked" ]; then
  rm -rf "$baseline_tree" && mkdir -p "$baseline_tree"
  git archive "$physics_baseline" | tar -x -C "$baseline_tree" && touch "$baseline_tree/.unpacked"
fi
cp bench/physics/CMakeLists.txt bench/physics/PhysicsStepBench.cpp "$baseline_tree/bench/physics/"
cmake -S "$baseline_tree" -B "$baseline_tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRINE_BENCH=ON >/dev/null
cmake --build "$baseline_tree/build" -j "$(nproc)" --target bench_physics_step >/dev/null
exec python3 scripts/bench_rows.py "$build" "$@" --physics-baseline "$baseline_tree/build" "$physics_baseline"
