#!/usr/bin/env bash
# Builds Halvorn and runs every test. Installs what the build and tests need first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${HALVORN_BUILD_DIR:-build}
jobs=$(nproc)
# Line tables are all a failing test's backtrace needs: full debug information of the layers
# would cost a sixth of the compile time and more of the links. The code stays as optimised.
cmake -S . -B "$build" -G Ninja -DHALVORN_BUILD_TESTS=ON -DHALVORN_BUILD_BENCHMARKS=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

# clazy's fault-finding checks (CONTRIBUTING.md) read each file as soon as the build has compiled
# it, beside the build; a finding fails the run after the tests.
cmake --build "$build" --parallel "$jobs" &
compiling=$!
python3 scripts/clazy.py --follow "$compiling" "$build" "$jobs" >"$build/clazy.log" 2>&1 &
clazy=$!
trap 'kill "$clazy" 2>/dev/null || true' EXIT
wait "$compiling"
clazy_status=0
wait "$clazy" || clazy_status=$?
trap - EXIT
cat "$build/clazy.log"

# Tests that need a real X server and D-Bus session start their own; the rest run offscreen.
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --no-tests=error
if [ "$clazy_status" -ne 0 ]; then
    echo "clazy found faults or could not read a file: see its lines above the tests."
    exit 1
fi
