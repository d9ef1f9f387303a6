#!/usr/bin/env bash
# Builds tarnwell and its tests with clang and ThreadSanitizer (build-tsan/) and runs the tests that exercise
# the writer's threads: the ordered worker, the pool that makes files ahead, the writer and its faults, and
# whole extractions through the real program. Any data race or other report of the sanitizer fails the test
# that met it. The file size limit rows of WriteFaults are left out: the sanitizer's runtime writes a file of
# its own before the program starts, which such a limit kills.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build test fuzz
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWELL_TSAN=ON \
  -DTARNWELL_TESTS=ON >/dev/null
cmake --build build-tsan -j2
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
suites='TOrderedWorker|TTaskPool|WriteBehind|WriteAhead|WavWriter|WavWriterFaults|Extraction|Passes|RunOptions'
ctest --test-dir build-tsan --output-on-failure -j2 -R "^($suites)\.|^WriteFaults\.StandardOutput"
