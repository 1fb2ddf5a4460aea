#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts Quorvel.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/build.sh
exec build/src/quorvel
