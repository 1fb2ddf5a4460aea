#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every test headless:
# core (GoogleTest, once per row form), windows (QtTest, offscreen), the
# smoke test (Xvfb) and the install. Then the same tests, and the storm of
# random input over the real program, in a second tree under
# AddressSanitizer and UndefinedBehaviorSanitizer, where any report fails the
# run; then the program and the core tests built with clang.
# Each group runs alone with its label: ctest -L core|windows|smoke|install.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --tests
tools/build.sh --tests
(cd build && ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300)
tools/build-sanitized.sh
(cd build-asan && ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 600)
tools/build-clang.sh
cd build-clang
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300 -L core
