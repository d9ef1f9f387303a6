#!/usr/bin/env bash
# Builds tarnwell and its tests with clang and ThreadSanitizer (build-tsan/) and runs the tests labelled
# "threads": those of the ordered worker, the task pool, the writer and its making ahead, and whole runs through
# them (tests/CMakeLists.txt lists them in tarnwell_thread_tests). Any data race or other report of the
# sanitizer fails the test that met it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build test fuzz
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWELL_TSAN=ON \
  -DTARNWELL_TESTS=ON >/dev/null
cmake --build build-tsan -j2
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir build-tsan --output-on-failure -j2 -L threads
