#!/usr/bin/env bash
# Builds Halvorn and runs every test. Installs what the build and tests need first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=${HALVORN_BUILD_DIR:-build}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DHALVORN_BUILD_TESTS=ON -DHALVORN_BUILD_BENCHMARKS=ON
cmake --build "$build" --parallel "$jobs"

# Tests that need a real X server and D-Bus session start their own; the rest run offscreen.
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --no-tests=error
