#!/usr/bin/env bash
# Click-to-screen latency of one operation button: starts the built program
# under a private Xvfb, presses the button through the X test extension and
# times the press to the first changed pixel of the picture area, over a
# number of clicks with a recall ("Img initiale") between them. Prints each
# click and the median and spread.
#
#   tools/click-latency.sh [BUTTON] [CLICKS] [PROGRAM]
#
# BUTTON is one of: neg ("Nég."), hue72 ("nCubes H" 72), ny, nhsl, cube1,
# cube32, sat2, light2, lighten; or X,Y, a point in window pixels.
# CLICKS defaults to 20, PROGRAM to build/src/quorvel (built if missing).
set -euo pipefail
cd "$(dirname "$0")/.."
button=${1:-neg}
clicks=${2:-20}
program=${3:-build/src/quorvel}

# The packages the tool needs beyond the build's own: the X server, the X
# client and test-extension headers, and a C compiler.
packages=(xvfb libx11-dev libxtst-dev gcc)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "click-latency: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
      { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; }
  else
    echo "click-latency: missing packages: ${missing[*]} (apt-get install ${missing[*]})" >&2
    exit 1
  fi
fi

# Button centres in window pixels. The operation panel PaSelect sits at
# (850, 34) of the client area, below the 20-pixel menu bar; its groups are
# stacked as the panel lays them out.
case "$button" in
  neg) at=(923 401) ;;      # "Nég."
  nhsl) at=(867 401) ;;     # "Nhsl"
  ny) at=(895 401) ;;       # "Ny"
  hue72) at=(930 210) ;;    # "nCubes H" 72
  cube1) at=(864 151) ;;    # "nCubes RGB" 1
  cube32) at=(927 172) ;;   # "nCubes RGB" 32
  sat2) at=(867 267) ;;     # "nCubes S" 2
  light2) at=(867 325) ;;   # "nCubes L" 2
  lighten) at=(896 424) ;;  # "Eclaircissement"
  *,*) at=("${button%,*}" "${button#*,}") ;;
  *) echo "click-latency: unknown button $button" >&2; exit 2 ;;
esac
recall=(896 69)             # "Img initiale"

[ -x "$program" ] || tools/build.sh
mkdir -p build
helper=build/click_latency
if [ ! -x "$helper" ] || [ tools/click_latency.c -nt "$helper" ]; then
  cc -O2 -Wall -o "$helper" tools/click_latency.c -lXtst -lX11
fi

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own, at depth 24: Xvfb picks a free number and writes it.
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
exec {fd}>&-
[ -s "$work/display" ] || { echo "click-latency: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The program from a folder of its own, with the help window switched off so
# that nothing covers the picture.
cp "$program" "$work/quorvel"
printf '[Init]\nAide=1\n' >"$work/Quorvel.ini"
(cd "$work" && exec ./quorvel >"$work/quorvel.log" 2>&1) &
app_pid=$!
# The start timer captures the picture 600 ms after the first display.
sleep 2
echo "click-latency: button $button at ${at[*]}, $clicks clicks"
"$helper" 'Quorvel 2.0.9' "${at[@]}" "${recall[@]}" "$clicks"
