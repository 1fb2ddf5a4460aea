#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs every test headless:
# core (GoogleTest), windows (QtTest, offscreen) and the smoke test (Xvfb).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --tests
tools/build.sh --tests
cd build
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 300
