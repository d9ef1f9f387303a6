#!/usr/bin/env bash
# Builds tarnwell, its tests and the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (build-san/), and runs every test there. Any sanitizer finding fails the test that met it: undefined behaviour
# aborts, and the programs that tests run report leaks at their exit with a non-zero exit code.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build test fuzz
CC=clang CXX=clang++ cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARNWELL_SANITIZE=ON -DTARNWELL_FUZZ=ON -DTARNWELL_TESTS=ON >/dev/null
cmake --build build-san -j2
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-san --output-on-failure -j2
