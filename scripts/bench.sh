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
exec python3 scripts/bench_rows.py "$build" "$@"
