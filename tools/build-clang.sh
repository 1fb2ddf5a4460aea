#!/usr/bin/env bash
# Configures and builds build-clang/ with clang and Ninja: the program, the
# core tests, the libFuzzer target and the two units of every header, so that
# both compilers keep building every source and every header. The test command runs the core tests of this tree.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-clang
if [ -f "$tree/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$tree/CMakeCache.txt"; then
  rm -rf "$tree"
fi
cmake -S . -B "$tree" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DQUORVEL_BENCH=OFF -DQUORVEL_TESTS=ON -DQUORVEL_FUZZ=ON >/dev/null
cmake --build "$tree" -j"$(nproc)" --target quorvel core_tests jpeg_fuzzer picture_fuzzer quorvel_core_headers quorvel_all_headers
