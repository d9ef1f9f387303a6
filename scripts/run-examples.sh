#!/usr/bin/env bash
# Builds tarnwell and runs it on the example archives. The output folders are made in build/examples-out.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target tarnwell
mkdir -p build/examples-out
cd build/examples-out
../tarnwell ../../examples/*
echo "Output folders are in $(pwd)"
