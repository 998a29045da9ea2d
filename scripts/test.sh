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
cmake --build "$build" --parallel "$jobs"

# Tests that need a real X server and D-Bus session start their own; the rest run offscreen.
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --no-tests=error
