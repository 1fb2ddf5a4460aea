#!/usr/bin/env bash
# Click-to-screen latency of one operation button: starts the built program
# under a private Xvfb, presses the button through the X test extension and
# times the press to the first changed pixel of the picture area, over a
# number of clicks with a recall ("Img initiale") between them. Prints each
# click and the median and spread. In the same run, and in turns with it,
# the same is measured on a minimal Qt Widgets program (tests/reference,
# built with the tests) whose click only negates and repaints its picture;
# then the time from start to the first painted picture of both. The
# ratios to the reference close the report.
#
#   tools/click-latency.sh [BUTTON] [CLICKS] [PROGRAM] [ROUNDS]
#
# BUTTON is one of: neg ("Nég."), hue72 ("nCubes H" 72), ny, nhsl, cube1,
# cube32, sat2, light2, lighten, median11 ("Médian Cut" 11); or X,Y, a point in window pixels; or undo,
# which times Ctrl+Z undoing a "Nég." clicked before each press; or diagram1,
# diagram2, diagram3, which open the menu "&Diagramme de chromaticité" with
# Alt+D and time the key of its entry ("&CIE 1931", "C&IE sRGB D50",
# "CI&E sRGB D65") to the diagram on screen; or speck16, the "Suppression
# des pixels isolés" list ComboBox6 choosing "256, 16x16 px" over a flat
# picture: "nCubes RGB" 1 and the memorise button once make the memorised
# picture one colour, "Nég." shows its negative, and each timed choice (the
# list opened, reset to "4, 2x2 px" and "Nég." clicked again first, so that
# the choice is a change) brings the flat colour back.
# CLICKS defaults to 20, PROGRAM to build/src/quorvel (built if missing).
# With PROGRAM_CORES set (as 11-14), the two programs alone are limited to
# those processors, while the X server and the timing helper run where the
# tool itself runs: "the program limited to four cores" without the display
# server and the reader of its screen taking turns on the same four.
set -euo pipefail
cd "$(dirname "$0")/.."
button=${1:-neg}
clicks=${2:-20}
program=${3:-build/src/quorvel}
rounds=${4:-3}
reference=build/tests/reference/qt_reference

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
  cube1) at=(864 131) ;;    # "nCubes RGB" 1
  cube32) at=(927 152) ;;   # "nCubes RGB" 32
  sat2) at=(867 247) ;;     # "nCubes S" 2
  light2) at=(867 305) ;;   # "nCubes L" 2
  lighten) at=(896 424) ;;  # "Eclaircissement"
  median11) at=(930 363) ;; # "Médian Cut" 11
  undo) at=(key:ctrl+z 0) ;;
  diagram1) at=(key:alt+d\>c 0) ;;
  diagram2) at=(key:alt+d\>i 0) ;;
  diagram3) at=(key:alt+d\>e 0) ;;
  speck16) at=("key:click@864,131>click@709,37>!>click@895,585>Home>Return>click@923,401>click@895,585>End>Return" 0) ;;
  *,*) at=("${button%,*}" "${button#*,}") ;;
  *) echo "click-latency: unknown button $button" >&2; exit 2 ;;
esac
recall=(896 69)             # "Img initiale"
[ "$button" = undo ] && recall=(923 401)  # "Nég.", the step each Ctrl+Z undoes
[ "$button" = speck16 ] && recall=(923 401)  # "Nég.": the negative of the flat picture
# The reference has one operation button, where "Nég." lies: its click is
# the toolkit's own whatever button Quorvel's is.
reference_at=(923 401)

[ -x "$program" ] || tools/build.sh
[ -x "$reference" ] || tools/build.sh --tests
mkdir -p build
helper=build/click_latency
if [ ! -x "$helper" ] || [ tools/click_latency.c -nt "$helper" ]; then
  cc -O2 -Wall -o "$helper" tools/click_latency.c -lXtst -lX11
fi
helper_path=$(readlink -f "$helper")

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
mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR="$work/xdg"

# The program from a folder of its own, with the help window switched off so
# that nothing covers the picture.
cp "$program" "$work/quorvel"
cp "$reference" "$work/qt_reference"
cp src/app/start-picture.jpg "$work/picture.jpg"
printf '[Init]\nAide=1\n' >"$work/Quorvel.ini"

# The programs' own processors, when asked for.
pinned=()
[ -n "${PROGRAM_CORES:-}" ] && pinned=("$(command -v taskset)" -c "$PROGRAM_CORES")

# clicks TITLE COMMAND...: starts the program, times the clicks, ends it;
# prints the helper's lines and leaves the median in $median.
clicks_of() {
  local title=$1 x=$2 y=$3
  shift 3
  (cd "$work" && exec "${pinned[@]}" "$@" >>"${QUORVEL_PROGRAM_LOG:-$work/program.log}" 2>&1) &
  app_pid=$!
  # Quorvel's start timer captures the picture 600 ms after the first display.
  sleep 2
  "$helper" "$title" "$x" "$y" "${recall[@]}" "$clicks" | tee "$work/clicks.txt"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  median=$(sed -n 's/^clicks .* median \([0-9.]*\) ms.*/\1/p' "$work/clicks.txt")
}

echo "click-latency: button $button at ${at[*]}, $clicks clicks, $rounds rounds"
ours=()
theirs=()
for round in $(seq 1 "$rounds"); do
  echo "click-latency: round $round, Quorvel"
  clicks_of 'Quorvel 2.0.9' "${at[@]}" ./quorvel
  ours+=("$median")
  echo "click-latency: round $round, the Qt reference"
  clicks_of 'Qt reference' "${reference_at[@]}" ./qt_reference picture.jpg
  theirs+=("$median")
done

# Start to the first painted picture, in turns.
starts_ours=()
starts_theirs=()
for _ in $(seq 1 $((rounds * 4))); do
  starts_ours+=("$(cd "$work" && "$helper_path" --start 'Quorvel 2.0.9' "${pinned[@]}" ./quorvel | sed -n "s/^start: *\([0-9.]*\) ms/\1/p")")
  starts_theirs+=("$(cd "$work" && "$helper_path" --start 'Qt reference' "${pinned[@]}" ./qt_reference picture.jpg |
    sed -n "s/^start: *\([0-9.]*\) ms/\1/p")")
done

median_of() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
min_of() { printf '%s\n' "$@" | sort -g | head -n1; }
report() {
  awk -v w="$1" -v a="$2" -v b="$3" 'BEGIN {printf "click-latency: %s: Quorvel %.2f ms, Qt reference %.2f ms, ratio %.2f\n", w, a, b, a / b}'
}
echo "click-latency: click medians per round: Quorvel ${ours[*]}; reference ${theirs[*]}"
report "click (median of the round medians)" "$(median_of "${ours[@]}")" "$(median_of "${theirs[@]}")"
echo "click-latency: starts: Quorvel ${starts_ours[*]}; reference ${starts_theirs[*]}"
echo "click-latency: start minima: Quorvel $(min_of "${starts_ours[@]}") ms, reference $(min_of "${starts_theirs[@]}") ms"
report "start to the first painted picture (median)" "$(median_of "${starts_ours[@]}")" "$(median_of "${starts_theirs[@]}")"
