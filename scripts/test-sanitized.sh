#!/usr/bin/env bash
# Builds Halvorn with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of its own
# and runs every test class with them. A memory error or undefined behaviour fails its test; the
# report is in the test's output. Arguments go to CTest ("-R QuitTest", "--parallel 2").
set -euo pipefail
cd "$(dirname "$0")/.."

build=${HALVORN_BUILD_DIR:-build-asan}
jobs=${HALVORN_JOBS:-$(nproc)}
# Optimised a little, as the checks slow the code enough; line tables for the reports' stacks.
cmake -S . -B "$build" -G Ninja -DHALVORN_SANITIZE=ON -DHALVORN_BUILD_TESTS=ON -DHALVORN_BUILD_BENCHMARKS=OFF \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1"
cmake --build "$build" --parallel "$jobs"

# Leaks are not reported: the program keeps some objects for the life of the process on purpose
# (the blocking pools, the credential store), and Qt, fontconfig and GLib leave theirs at exit.
export ASAN_OPTIONS="detect_leaks=0:check_initialization_order=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --no-tests=error "$@"
