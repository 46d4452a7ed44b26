#!/usr/bin/env bash
# Sets up, builds the client and runs it on the sample work directory demo/.
# Without a display it runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target veltrine
if [ -z "${DISPLAY:-}" ]; then export VELTRINE_HEADLESS=1; fi
VELTRINE_WORKDIR="$PWD/demo/" exec ./build/veltrine
