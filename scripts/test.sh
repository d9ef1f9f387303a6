#!/usr/bin/env bash
# Builds tarnwell with its tests and runs every test. Installs missing build dependencies first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build
ctest --test-dir build --output-on-failure -j2
