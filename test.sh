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

run_suite() {
  local dir=$1; shift
  echo "== $dir: configure and build"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$release_flags" \
    -DDW_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $dir: tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build
run_suite build-asan -DDW_SANITIZE=ON -DDW_BUILD_BENCH=OFF

# The fuzz targets, built with clang 16 (the first whose std::source_location works with this
# libstdc++): each replays its kept inputs, then fuzzes for DW_FUZZ_SECONDS (60 by default), all
# at once.
echo "== build-fuzz: configure and build"
CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$release_flags" -DDW_WERROR=ON \
  -DDW_FUZZ=ON -DDW_BUILD_TESTS=OFF -DDW_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers
echo "== build-fuzz: fuzzing"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
