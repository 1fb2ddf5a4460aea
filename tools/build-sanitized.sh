#!/usr/bin/env bash
# Configures and builds the sanitizer tree build-asan/: every test and the
# program under AddressSanitizer and UndefinedBehaviorSanitizer. No benchmark:
# speed is not measured here.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
