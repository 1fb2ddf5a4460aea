#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every test headless:
# core (GoogleTest), windows (QtTest, offscreen) and the smoke test (Xvfb).
# Then the same tests, and the storm of random input over the real program,
# in a second tree under AddressSanitizer and UndefinedBehaviorSanitizer,
# where any report fails the run.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --tests
tools/build.sh --tests
(cd build && ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300)
tools/build-sanitized.sh
cd build-asan
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 600
