#!/usr/bin/env bash
# Starts the real program under Xvfb from a folder of its own: its options,
# a refused file on its command line, then a plain start found by its
# window's title, its size and the help window, quitting with Alt+F then Q,
# and the settings file it wrote. Prints the start-up times it sees.
set -euo pipefail
program=$(readlink -f "$1")
. "$(dirname "$0")/x_windows.sh"
if [ -z "${QUORVEL_SMOKE_INNER:-}" ]; then
  # Each part on an X server of its own: a key sent to one program (the
  # Ctrl+Q that ends the refused start) must not reach the next one.
  for part in options refused_start run; do
    QUORVEL_SMOKE_INNER=$part "$(dirname "$0")/with_xvfb.sh" "$0" "$program" || exit 1
  done
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/quorvel"

options() {
  cd "$work"
  [ "$(./quorvel --version)" = "Quorvel 2.0.9" ] || { echo "smoke: --version"; exit 1; }
  ./quorvel --help | grep -q '^Utilisation : quorvel \[FICHIER.jpg\]$' || { echo "smoke: --help"; exit 1; }
  if ./quorvel --inconnue 2>/dev/null; then echo "smoke: an unknown option was accepted"; exit 1; fi
  # Refused before any window system is reached: usage and status 2 without a display.
  local status
  for args in "--bogus" "-x" "une.jpg deux.jpg"; do
    status=0
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY ./quorvel $args >/dev/null 2>"$work/usage.txt" || status=$?
    [ "$status" -eq 2 ] || { echo "smoke: 'quorvel $args' without a display ended with $status, not 2"; exit 1; }
    grep -q '^Utilisation : quorvel' "$work/usage.txt" || { echo "smoke: 'quorvel $args' printed no usage"; exit 1; }
  done
}

# The picture area once the start timer has run: the built-in picture's
# 600 x 600 of many colours from its corner, not the panel grey.
start_picture_shown() {
  local main=$1 shot="$work/start.png" colours grey
  import -window "$main" "$shot" 2>/dev/null || { echo "smoke: no screenshot of the main window"; return 1; }
  # The picture area starts 4 pixels in and 58 down (menu bar, top bar, bevels).
  colours=$(convert "$shot" -crop 600x600+4+58 +repage -format '%k' info:)
  grey=$(convert "$shot" -crop 1x1+603+657 +repage -format '%[hex:u.p{0,0}]' info:)
  echo "smoke: the picture area at start shows $colours colours"
  [ "$colours" -ge 5000 ] || { echo "smoke: the built-in picture is not shown ($colours colours)"; return 1; }
  [ "${grey:0:6}" != "D2D2D2" ] || { echo "smoke: panel grey where the built-in picture ends"; return 1; }
}

run() {
  cd "$work"
  launched=$(date +%s%N)
  ./quorvel &
  pid=$!
  fail() { echo "smoke: $*"; kill "$pid" 2>/dev/null || true; exit 1; }

  main=$(wait_window '^Quorvel 2\.0\.9$' 1000 0.01)
  [ -n "$main" ] || fail "main window not found"
  echo "smoke: main window shown $(( ($(date +%s%N) - launched) / 1000000 )) ms after the program started"

  size=$(xdotool getwindowgeometry "$main" | sed -n 's/.*Geometry: //p')
  [ "$size" = "942x712" ] || fail "main window is $size, not 942x712"

  aide=$(wait_window '^ Aide$' 100 0.05)
  [ -n "$aide" ] || fail "help window not shown"
  shown_after=$(( ($(date +%s%N) - launched) / 1000000 ))
  echo "smoke: help window shown ${shown_after} ms after the program started"
  # The start timer runs 600 ms after the main window is first shown.
  [ "$shown_after" -ge 600 ] || fail "help window came too early (${shown_after} ms)"
  start_picture_shown "$main" || fail "the start picture is missing"

  # On a loaded machine the menu may open after the Q was sent: try again.
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --window "$main" alt+f
    sleep 0.3
    xdotool key q
    for _ in $(seq 1 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || break
    xdotool key Escape 2>/dev/null || true
  done
  kill -0 "$pid" 2>/dev/null && fail "program still running after Alt+F, Q"
  wait "$pid" || fail "program exited with an error"

  grep -qx 'Aide=0' "$work/Quorvel.ini" || fail "Quorvel.ini does not hold Aide=0"
  grep -qx '\[Init\]' "$work/Quorvel.ini" || fail "Quorvel.ini has no [Init] section"
  echo "smoke: 1 passed, 0 failed"
}

# A file named on the command line that is not a JPEG: the program starts on
# its built-in picture and says which file it refused, in a box titled Quorvel.
refused_start() {
  cd "$work"
  echo "pas une image" >"$work/photo.jpg"
  ./quorvel photo.jpg &
  pid=$!
  fail() { echo "smoke: $*"; kill "$pid" 2>/dev/null || true; exit 1; }
  box=$(wait_window '^Quorvel$' 200 0.05)
  [ -n "$box" ] || fail "no message box titled Quorvel for a refused command-line file"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  xdotool key Return 2>/dev/null || true
  main=$(xdotool search --onlyvisible --name '^Quorvel 2\.0\.9$' 2>/dev/null | head -n1 || true)
  [ -n "$main" ] || fail "main window gone after the refusal"
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --window "$main" ctrl+q 2>/dev/null || true
    for _ in $(seq 1 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null || break
  done
  kill -0 "$pid" 2>/dev/null && fail "program still running after Ctrl+Q"
  wait "$pid" || fail "program exited with an error after a refused file"
}

"$QUORVEL_SMOKE_INNER"
