#!/usr/bin/env bash
# Configures and builds Quorvel in Release into build/ with Ninja: the
# program only, or with --tests also the tests and benchmarks. A tree left by
# another generator is started afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build
if [ -f "$tree/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$tree/CMakeCache.txt"; then
  rm -rf "$tree"
fi
echo "build: configuring"
tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=$tests >/dev/null
if [ "${1:-}" = "--tests" ]; then
  echo "build: building the program, the tests and the benchmarks"
  cmake --build "$tree" -j"$(nproc)"
else
  echo "build: building the program"
  cmake --build "$tree" -j"$(nproc)" --target quorvel
fi
