#!/usr/bin/env bash
# Installs what the program needs, builds it in Release and starts Quorvel;
# arguments are handed to the program (a picture to open, --help).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
tools/build.sh
exec build/src/quorvel "$@"
