#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvel needs, if any is missing: those of
# the program, with --tests those of the tests and benchmarks too, and with
# --bench also OpenCV, the peer the benchmark program compares against when
# it finds it (large, so not part of --tests). Runs apt-get as root, or
# through sudo. Waits for another apt or dpkg to finish instead of failing,
# and prints one line per step; apt's own output goes to a log that is shown
# only when a step fails.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libjpeg62-turbo-dev libpng-dev liblcms2-dev fonts-crosextra-caladea
          libxkbcommon-dev qt6-translations-l10n qt6-image-formats-plugins)
for flag in "$@"; do
  case "$flag" in
    --tests) packages+=(libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick desktop-file-utils
                        openbox clang libclang-rt-14-dev) ;;
    --bench) packages+=(libopencv-dev) ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp -t quorvel-apt-XXXXXX.log)
# Another apt (an unattended upgrade, a second terminal) may hold the lock for minutes.
wait_lock=(-o DPkg::Lock::Timeout=900)

step() {
  local what=$1
  shift
  echo "install-deps: $what"
  # The package lists' own lock is not covered by the timeout on every apt:
  # a step refused for a held lock is tried again, for as long as the timeout.
  local waited=0
  while ! "${as_root[@]}" "$@" >"$log.try" 2>&1; do
    cat "$log.try" >>"$log"
    if grep -q 'Could not get lock' "$log.try" && [ "$waited" -lt 900 ]; then
      [ "$waited" -eq 0 ] && echo "install-deps: waiting for another apt or dpkg to finish"
      sleep 5
      waited=$((waited + 5))
      continue
    fi
    echo "install-deps: failed: $what; the last lines of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  done
  cat "$log.try" >>"$log"
  rm -f "$log.try"
}

step "updating the package lists" apt-get "${wait_lock[@]}" update -q
step "installing ${missing[*]}" apt-get "${wait_lock[@]}" install -y -q --no-install-recommends "${missing[@]}"
echo "install-deps: done"
rm -f "$log"
