#!/usr/bin/env bash
# Starts the real program under Xvfb from a folder of its own: its options,
# a refused file on its command line, then a plain start found by its
# window's title, its size, the help window and the converter, quitting with
# Alt+F then Q, and the settings file it wrote. Prints the start-up times it
# sees. Then once more under a real window manager (openbox): the converter
# stays above the main window when the main window is clicked, and below
# another program and below Quorvel's own dialogs.
set -euo pipefail
program=$(readlink -f "$1")
. "$(dirname "$0")/x_windows.sh"

# open_converter MAIN: Alt+C over the main window; prints the converter window.
open_converter() {
  local convert=""
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key --window "$1" alt+c
    convert=$(wait_window '^ Convertisseur RBG$' 40 0.05)
    [ -n "$convert" ] && break
  done
  printf '%s' "$convert"
}

# check_tool_window WINDOW OWNER: a utility window that the window manager is
# told belongs to OWNER, lying wholly on the screen.
check_tool_window() {
  xprop -id "$1" WM_TRANSIENT_FOR | grep -qi "# $(printf '0x%x' "$2")\$" || return 1
  xprop -id "$1" _NET_WM_WINDOW_TYPE | grep -q '= _NET_WM_WINDOW_TYPE_UTILITY' || return 1
  on_screen "$1"
}

# on_screen WINDOW: its frame (the window manager's borders, when there are
# any) lies within the 1280 x 1024 screen. xwininfo gives the client area's
# place; xdotool's can be a frame off under a window manager.
on_screen() {
  local x y w h left=0 right=0 top=0 bottom=0 extents
  x=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$1" | sed -n 's/.*Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$1" | sed -n 's/.*Width: *//p')
  h=$(xwininfo -id "$1" | sed -n 's/.*Height: *//p')
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
  [ -n "$extents" ] && IFS=, read -r left right top bottom <<<"$extents"
  [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + w + right)) -le 1280 ] && [ $((y + h + bottom)) -le 1024 ]
}

# above UPPER LOWER: UPPER lies higher than LOWER in the window manager's
# stacking order.
above() {
  local order upper lower
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr ',' '\n' | tr -d ' ')
  upper=$(printf '%s\n' "$order" | grep -nx "$(printf '0x%x' "$1")" | cut -d: -f1)
  lower=$(printf '%s\n' "$order" | grep -nx "$(printf '0x%x' "$2")" | cut -d: -f1)
  [ -n "$upper" ] && [ -n "$lower" ] && [ "$upper" -gt "$lower" ]
}

# wait_class NAME TRIES DELAY: the first visible window of that instance name.
wait_class() { wait_search "$2" "$3" --classname "^$1\$"; }
if [ -z "${QUORVEL_SMOKE_INNER:-}" ]; then
  # Each part on an X server of its own: a key sent to one program (the
  # Ctrl+Q that ends the refused start) must not reach the next one.
  for part in options refused_start run under_window_manager; do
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

  convert=$(open_converter "$main")
  [ -n "$convert" ] || fail "converter not shown by Alt+C"
  check_tool_window "$convert" "$main" || fail "the converter is not a tool window of the main window"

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
  # Under load the search may come before the server has answered the key.
  main=$(wait_window '^Quorvel 2\.0\.9$' 100 0.05)
  [ -n "$main" ] || fail "main window gone after the refusal"
  quit_with_ctrl_q "$main" "$pid" || fail "program still running after Ctrl+Q"
  wait "$pid" || fail "program exited with an error after a refused file"
}

# under_window_manager: the converter among other windows, with openbox.
under_window_manager() {
  cd "$work"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
  ./quorvel &
  pid=$!
  other=""
  fail() {
    echo "smoke: under openbox: $*"
    kill "$pid" 2>/dev/null || true
    [ -n "$other" ] && kill "$other" 2>/dev/null
    kill "$wm" 2>/dev/null || true
    exit 1
  }
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start"
  main=$(wait_window '^Quorvel 2\.0\.9$' 1000 0.01)
  [ -n "$main" ] || fail "main window not found"
  [ -n "$(wait_window '^ Aide$' 100 0.05)" ] || fail "help window not shown"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  convert=$(open_converter "$main")
  [ -n "$convert" ] || fail "converter not shown by Alt+C"
  check_tool_window "$convert" "$main" || fail "the converter is not a tool window of the main window"
  xprop -id "$convert" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE' && fail "the converter claims a place above every window"

  # A click on the main window, left of the converter: the converter stays above it.
  eval "$(xdotool getwindowgeometry --shell "$main")"
  xdotool mousemove $((X + 20)) $((Y + 100)) click 1
  sleep 0.5
  above "$convert" "$main" || fail "a click on the main window hid the converter behind it"

  # Another program comes above the converter.
  xmessage -name quorvel-autre "Autre programme" 2>/dev/null &
  other=$!
  message=$(wait_class quorvel-autre 100 0.05)
  [ -n "$message" ] || fail "the other program's window did not appear"
  xdotool windowactivate --sync "$message" 2>/dev/null || true
  sleep 0.3
  above "$message" "$convert" || fail "the converter stays above another program"
  kill "$other" 2>/dev/null || true
  other=""

  # Quorvel's open dialog comes above the converter, and goes with Escape.
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key ctrl+o
  dialog=$(wait_window '^Ouvrir$' 100 0.05)
  [ -n "$dialog" ] || fail "the open dialog did not appear"
  sleep 0.3
  above "$dialog" "$convert" || fail "the converter lies above Quorvel's open dialog"
  xdotool key Escape
  for _ in $(seq 1 50); do
    [ -z "$(xdotool search --onlyvisible --name '^Ouvrir$' 2>/dev/null)" ] && break
    sleep 0.1
  done

  # The main window at the screen's corner: the converter is moved to lie on the screen.
  xdotool windowmove --sync "$main" 1100 900 2>/dev/null || xdotool windowmove "$main" 1100 900
  sleep 0.3
  [ "$(xwininfo -id "$main" | sed -n 's/.*Absolute upper-left X: *//p')" -ge 1000 ] || fail "the main window was not moved to the corner"
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  xdotool key alt+c
  sleep 0.5
  on_screen "$convert" || fail "the converter hangs off the screen: $(xwininfo -id "$convert" | grep -E 'Absolute|Width|Height' | tr -s ' \n' ' ')"

  quit_with_ctrl_q "$main" "$pid" activate || fail "program still running after Ctrl+Q"
  wait "$pid" || fail "program exited with an error"
  kill "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
  echo "smoke: under openbox, 1 passed, 0 failed"
}

"$QUORVEL_SMOKE_INNER"
