#!/usr/bin/env bash
# Configures and builds the sanitizer tree build-asan/ with Ninja: every test
# and the program under AddressSanitizer and UndefinedBehaviorSanitizer,
# warnings as errors. No benchmark: speed is not measured here.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build-asan
if [ -f "$tree/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$tree/CMakeCache.txt"; then
  rm -rf "$tree"
fi
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF -DQUORVEL_TESTS=ON >/dev/null
cmake --build "$tree" -j"$(nproc)"
