#!/usr/bin/env bash
# Configures and builds Quorvel in Release into build/: the program only, or
# with --tests also the tests and benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "build: configuring"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ "${1:-}" = "--tests" ]; then
  echo "build: building the program, the tests and the benchmarks"
  cmake --build build -j"$(nproc)"
else
  echo "build: building the program"
  cmake --build build -j"$(nproc)" --target quorvel
fi
