#!/usr/bin/env bash
# Pictures of the real program for the README, taken under Xvfb: the window
# at start, then results of operations run through its own buttons. Run it
# when the look changes (after tools/build.sh):
#   tools/screenshots.sh [folder]     (default: docs/)
# Needs xvfb, xauth, xdotool and imagemagick (tools/install-deps.sh --tests).
set -euo pipefail
cd "$(dirname "$0")/.."
. tests/smoke/x_windows.sh
out=$(readlink -f "${1:-docs}")
program=$(readlink -f build/src/quorvel)
[ -x "$program" ] || { echo "screenshots: build/src/quorvel missing; run tools/build.sh first"; exit 1; }
if [ -z "${QUORVEL_SCREENSHOTS_INNER:-}" ]; then
  QUORVEL_SCREENSHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
mkdir -p "$out"
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$program" "$work/quorvel"
printf '[Init]\nAide=1\n' >"$work/Quorvel.ini"  # no help window over the pictures

cd "$work"
./quorvel &
pid=$!
main=$(wait_window '^Quorvel ' 200 0.05)
[ -n "$main" ] || { echo "screenshots: the main window did not appear"; exit 1; }
sleep 1.5  # the start capture runs 600 ms after the first display

shot() {
  sleep 0.8
  import -window "$main" -quality 88 "$out/$1"
  echo "screenshots: $out/$1"
}

# A click on a button of the operation panel, which sits at (850, 34) in the
# window's client area, below the 20-pixel menu bar; x and y are the
# button's centre inside the panel.
click_panel() {
  xdotool mousemove --window "$main" $((850 + $1)) $((20 + 34 + $2)) click 1
}

shot main-window.png
click_panel 29 156    # "nCubes H", 12 hues
shot hue-reduction.jpg
click_panel 73 347    # "Nég."
shot negative.jpg
# Menu entries by their accelerators: a gradient, a colour chart and a
# chromaticity diagram (which takes a moment: it plots every RGB triple).
menu() {
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key --window "$main" "alt+$1"
  sleep 0.3
  xdotool key --window "$main" "$2"
}
menu s a    # "S,L-S&aturation et Luminosité"
shot gradient.jpg
menu n 1    # "&10x18 éléments"
shot colour-chart.jpg
menu d e    # "CI&E sRGB D65"
sleep 1
shot chromaticity.jpg

xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --window "$main" ctrl+q 2>/dev/null || true
wait "$pid" || true
