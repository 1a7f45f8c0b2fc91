#!/usr/bin/env bash
# Installs what the project needs, then builds and runs every test twice: a normal build in
# build/ and an AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/, then fuzzes
# in build-fuzz/. Warnings are errors here (DW_WERROR), as in CI.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

jobs=${DW_JOBS:-$(nproc)}
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The system's own leaks (D-Bus under a window), nothing of ours: tools/sanitizers/lsan.supp.
export LSAN_OPTIONS="suppressions=$PWD/tools/sanitizers/lsan.supp"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# Line tables only (-g1): backtraces and sanitizer reports keep their file:line, and the three
# builds take about a fifth of the disk that full debug information does (some 10 GB, more than
# a small CI disk has free).
release_flags="-O2 -g1 -DNDEBUG"
# The sanitizer build at -O1, the level the sanitizers' own guides suggest: code that carries
# address and undefined-behaviour checks takes GCC 1.6 to 1.8 times as long to compile at -O2, and
# that build was over half of this script's CPU time. Every check stays (the sanitizers instrument
# before the optimiser runs, so a lower level removes none), and the warnings that need -O2's
# analysis are errors in the normal build.
sanitize_flags="-O1 -g1 -DNDEBUG"
# Its test suites' own code at -Og (a sanitized test unit compiles in two thirds of its -O1 time);
# they spend their run time in the code under test, which stays at -O1.
sanitize_test_flags="-Og"
# The fuzz build at -O1, as libFuzzer's own guide and the large fuzzing services build.
fuzz_flags="-O1 -g1 -DNDEBUG"

# Each phase says what it took: wall time, and the CPU time of everything it ran (user + system),
# which a loaded machine changes far less than the wall figure.
TIMEFORMAT="   took %R s wall, %U s user, %S s system"

run_suite() {
  local dir=$1 flags=$2; shift 2
  echo "== $dir: configure and build"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
    -DDW_WERROR=ON "$@" >/dev/null
  time cmake --build "$dir" -j "$jobs"
  echo "== $dir: tests"
  time ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build "$release_flags"
# Benchmarks and the tools no test runs are built by the normal build alone.
run_suite build-asan "$sanitize_flags" -DDW_SANITIZE=ON -DDW_BUILD_BENCH=OFF -DDW_BUILD_TOOLS=OFF \
  -DDW_TEST_CODE_FLAGS="$sanitize_test_flags"

# The fuzz targets, built with clang 16 (the first whose std::source_location works with this
# libstdc++): each replays its kept inputs, then fuzzes for DW_FUZZ_SECONDS (60 by default), all
# at once.
echo "== build-fuzz: configure and build"
CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$fuzz_flags" -DDW_WERROR=ON \
  -DDW_FUZZ=ON -DDW_BUILD_TESTS=OFF -DDW_BUILD_BENCH=OFF >/dev/null
time cmake --build build-fuzz -j "$jobs" --target fuzzers
echo "== build-fuzz: fuzzing"
time ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
