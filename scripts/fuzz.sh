#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, into build-fuzz) and runs
# them. Usage:
#   scripts/fuzz.sh [--time SECONDS] [TARGET...]
# Each target runs SECONDS (default 600, ten minutes), as many at once as there
# are cores; no TARGET runs all eleven:
#   frame_reader message_stream chunk_loader update_unpacking data_file value_tree
#   editor_node skeleton_data timeline_file sound_decoder websocket_frames
# Each starts from the seeds committed in fuzz/<target>/corpus; what it learns
# goes to build-fuzz/corpus/<target>, and an input that fails a target is
# kept as build-fuzz/findings/<target>-crash-... (copy it into the target's
# corpus once the fault is fixed). Exits non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
if [ "${1:-}" = "--time" ]; then seconds=$2; shift 2; fi
all=(frame_reader message_stream chunk_loader update_unpacking data_file value_tree editor_node skeleton_data
  timeline_file sound_decoder websocket_frames)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

bash scripts/setup.sh
build=build-fuzz
started=$(date +%s)
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRINE_FUZZ=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_targets
echo "fuzz: build took $(( $(date +%s) - started )) s"

# One target a core at a time: each is single-threaded.
run_target() {
  local t=$1
  mkdir -p "$build/corpus/$t" "$build/findings"
  # Leaks are not a finding here: the targets keep one Lua state and the
  # engine's singletons for the whole run.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
      "$build/corpus/$t" "fuzz/$t/corpus" >"$build/findings/$t.log" 2>&1
}

for t in "${targets[@]}"; do
  [ -d "fuzz/$t/corpus" ] || { echo "fuzz: no target named $t"; exit 2; }
done
failed=()
declare -A running=()
finish_one() {
  local pid t
  wait -n -p pid || true
  t=${running[$pid]}
  unset "running[$pid]"
  wait "$pid" || failed+=("$t")
}
cores=$(nproc)
for t in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$cores" ]; do finish_one; done
  echo "fuzz: $t for $seconds s"
  run_target "$t" &
  running[$!]=$t
done
while [ ${#running[@]} -gt 0 ]; do finish_one; done

for t in "${targets[@]}"; do
  if [[ " ${failed[*]} " == *" $t "* ]]; then
    echo "fuzz: $t failed:"
    tail -n 60 "$build/findings/$t.log"
  fi
  echo "fuzz: $t: $(grep -E '^stat::number_of_executed_units|^Done' "$build/findings/$t.log" | tr '\n' ' ')"
done
echo "fuzz: all runs took $(( $(date +%s) - started )) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (inputs in $build/findings/)"
  exit 1
fi
