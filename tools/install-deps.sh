#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvel needs to build, run and test, if any
# is missing. Runs apt-get as root, or through sudo.
set -euo pipefail
packages=(cmake g++ make qt6-base-dev libjpeg62-turbo-dev libgtest-dev libbenchmark-dev
          fonts-crosextra-caladea libxkbcommon-dev)
if [ "${1:-}" = "--tests" ]; then
  packages+=(xvfb xauth xdotool x11-utils imagemagick)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
