#!/usr/bin/env bash
# A storm of random input over the real program under Xvfb: seeded random
# clicks over its windows, keys and menu choices, with every dialog answered
# or cancelled by keys only (names typed are plain names, so nothing is
# written outside the temporary folder the program runs from). Every so
# often the program must answer a click; at the end it is closed while an
# operation runs. It passes when the program never crashes, never reports a
# sanitizer error, always answers and exits cleanly.
#   storm_test.sh PROGRAM [STEPS]     QUORVEL_STORM_SEED=N replays a run.
set -eEuo pipefail
program=$(readlink -f "$1")
steps=${2:-2000}
if [ -z "${QUORVEL_STORM_INNER:-}" ]; then
  QUORVEL_STORM_INNER=1 exec "$(dirname "$0")/with_xvfb.sh" "$0" "$program" "$steps"
fi
seed=${QUORVEL_STORM_SEED:-$(( $(date +%s%N) % 1000000 ))}
echo "storm: seed $seed ($steps steps; replay with QUORVEL_STORM_SEED=$seed)"
RANDOM=$seed

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The dialogs start in the program's folder, a few levels down, and are
# given absolute names inside it.
run="$work/a/b/c"
mkdir -p "$run"
cp "$program" "$run/quorvel"
# Everything the program or Qt might write stays in the temporary folder.
mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
# Files the open dialog may be given: a picture, a large progressive one,
# text, an empty file.
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
cp "$source_dir/src/app/start-picture.jpg" "$run/photo.jpg"
if command -v convert >/dev/null; then
  convert "$run/photo.jpg" -resize 1400x1000! -interlace JPEG "$run/grande.jpg" 2>/dev/null || true
fi
echo "pas une image" > "$run/texte.jpg"
: > "$run/vide.jpg"
names=(photo.jpg grande.jpg texte.jpg vide.jpg absent.jpg)

pid=""
log="$work/program.log"
# A window may close between two questions about it; any other command that
# fails stops the storm, and says where, rather than ending it silently.
trap 'echo "storm: the script itself failed at line $LINENO (seed $seed)"' ERR
fail() {
  echo "storm: $* (seed $seed)"
  if [ -n "${QUORVEL_STORM_SHOT:-}" ]; then import -window root "$QUORVEL_STORM_SHOT" 2>/dev/null || true; fi
  echo "storm: focus on $(xdotool getwindowfocus 2>/dev/null)"
  if [ -n "${QUORVEL_STORM_HOLD:-}" ]; then echo "storm: holding pid $pid"; sleep "$QUORVEL_STORM_HOLD"; fi
  local w
  for w in $(xdotool search --all --onlyvisible --pid "${pid:-0}" 2>/dev/null || true); do
    echo "storm: window $w '$(xdotool getwindowname "$w" 2>/dev/null)' $(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')"
  done
  [ -f "$log" ] && tail -n 60 "$log"
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  exit 1
}

main=""
start_program() {
  cd "$run"
  ./quorvel >>"$log" 2>&1 &
  pid=$!
  main=""
  for _ in $(seq 1 200); do
    main=$(xdotool search --all --pid "$pid" --name '^Quorvel 2\.0\.9$' 2>/dev/null | head -n1 || true)
    [ -n "$main" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$main" ] || fail "main window not found"
  sizes=()
  sleep 1  # the start timer enables the window
}

# A program that has ended must have ended cleanly (a menu entry reached
# "Quitter"); it is then started again.
check_alive() {
  kill -0 "$pid" 2>/dev/null && return 0
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "program ended with status $status"
  grep -q 'AddressSanitizer\|runtime error\|LeakSanitizer' "$log" && fail "sanitizer report"
  quits=$((quits + 1))
  start_program
}

known='^(Quorvel 2\.0\.9| Aide| Histogramme| Convertisseur RBG)$'
declare -A sizes=()  # the program's own windows (fixed sizes), by id
visible=()

# Dialogs and message boxes: any other titled window. Answered by keys.
answer_dialogs() {
  local w name geometry
  mapfile -t visible < <(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null || true)
  for w in "${visible[@]}"; do
    [ -n "${sizes[$w]:-}" ] && continue
    name=$(xdotool getwindowname "$w" 2>/dev/null || true)
    [ -z "$name" ] && continue
    if [[ "$name" =~ $known ]]; then
      geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p' || true)
      [ -n "$geometry" ] && sizes[$w]=$geometry
      continue
    fi
    xdotool windowfocus --sync "$w" 2>/dev/null || true
    # A message box (small, one button) is also answered by a click on the
    # button at its bottom middle, in case the keys went elsewhere.
    geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p' || true)
    if [ -n "$geometry" ] && [ "${geometry#*x}" -lt 200 ] && [ $((RANDOM % 2)) -eq 0 ]; then
      xdotool mousemove --window "$w" $((${geometry%x*} / 2)) $((${geometry#*x} - 22)) mousedown 1 mouseup 1 2>/dev/null || true
      dialogs=$((dialogs + 1))
      continue
    fi
    case $((RANDOM % 4)) in
      # Sent to the window itself, past any grab a closing menu left behind.
      3) xdotool key --window "$w" Escape 2>/dev/null || true ;;
      0) xdotool key Escape 2>/dev/null || true ;;
      1) xdotool key Return 2>/dev/null || true ;;
      2)
        local pick
        if [ $((RANDOM % 2)) -eq 0 ]; then pick=$run/${names[$((RANDOM % ${#names[@]}))]}; else pick=$run/orage-$step.jpg; fi
        xdotool key ctrl+a 2>/dev/null || true
        xdotool type --delay 0 "$pick" 2>/dev/null || true
        xdotool key Return 2>/dev/null || true
        ;;
    esac
    dialogs=$((dialogs + 1))
    if [ -n "${QUORVEL_STORM_TRACE:-}" ]; then echo "storm: answered '$name'"; fi
  done
}

own=()
# Whether answer_dialogs saw a window that is not one of the program's own.
dialog_up() {
  local w
  own=()
  for w in "${visible[@]}"; do [ -n "${sizes[$w]:-}" ] && own+=("$w"); done
  [ ${#own[@]} -lt ${#visible[@]} ]
}

# Over the program's own windows, as answer_dialogs last saw them; none
# while a dialog is up, which only keys answer.
random_click() {
  local w geometry width height x y
  dialog_up && return 0
  # The main window most of the time: it holds nearly every control.
  if [ $((RANDOM % 4)) -ne 0 ] || [ ${#own[@]} -eq 0 ]; then w=$main; else w=${own[$((RANDOM % ${#own[@]}))]}; fi
  geometry=${sizes[$w]:-942x712}
  width=${geometry%x*}
  height=${geometry#*x}
  x=$((RANDOM % width))
  y=$((RANDOM % height))
  local button=1
  [ $((RANDOM % 10)) -eq 0 ] && button=3
  [ $((RANDOM % 12)) -eq 0 ] && button=$((4 + RANDOM % 2))  # the wheel
  last="click $button at $x, $y in $w"
  xdotool mousemove --window "$w" "$x" "$y" mousedown "$button" mouseup "$button" 2>/dev/null || true
}

keys=(Tab shift+Tab space Return Escape Up Down Left Right Page_Up Page_Down Home End BackSpace Delete
      0 1 2 5 9 minus plus period a e z F1 F10)
# Real key presses (Qt takes no synthetic ones) into the main window, given
# the focus first; a dialog that opened meanwhile blocks them there.
random_key() {
  dialog_up && return 0
  last="key ${keys[$((RANDOM % ${#keys[@]}))]}"
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key "${last#key }" 2>/dev/null || true
}

# The menus by their accelerators, then a few moves and a choice or a cancel.
# "&Fichier" only through its open and save entries: its "&Quitter" would
# end the storm early (it still may, through the arrows; see check_alive).
menus=(alt+s alt+h alt+n alt+r alt+c alt+d alt+a)
random_menu() {
  dialog_up && return 0
  xdotool windowfocus --sync "$main" 2>/dev/null || true
  if [ $((RANDOM % 4)) -eq 0 ]; then
    last="open or save"
    if [ $((RANDOM % 2)) -eq 0 ]; then
      xdotool key --delay 150 alt+f o 2>/dev/null || true
    else
      xdotool key --delay 150 alt+f s 2>/dev/null || true
    fi
    return 0
  fi
  local sequence=("${menus[$((RANDOM % ${#menus[@]}))]}") moves=$((RANDOM % 6)) i
  for ((i = 0; i < moves; i++)); do sequence+=(Down); done
  if [ $((RANDOM % 4)) -eq 0 ]; then sequence+=(Escape); else sequence+=(Return); fi
  last="keys ${sequence[*]}"
  xdotool key --delay 20 "${sequence[@]}" 2>/dev/null || true
}

# The program answers when a click on the histogram button (top bar, never
# covered by another window) shows or hides the histogram window. A command
# running ignores the click, so it is tried again for a while.
visible_histogram() { xdotool search --all --onlyvisible --pid "$pid" --name '^ Histogramme$' 2>/dev/null | head -n1 || true; }
probe() {
  local before after
  for _ in 1 2 3; do answer_dialogs; xdotool key Escape 2>/dev/null || true; done
  check_alive
  before=$(visible_histogram)
  for _ in $(seq 1 30); do
    xdotool mousemove --window "$main" 820 37 mousedown 1 mouseup 1 2>/dev/null || true
    for _ in $(seq 1 10); do
      after=$(visible_histogram)
      [ "$before" != "$after" ] && return 0
      sleep 0.1
    done
    check_alive
    answer_dialogs
  done
  fail "program stopped answering at step $step"
}

quits=0
dialogs=0
last=""
start_program
for ((step = 1; step <= steps; step++)); do
  case $((RANDOM % 20)) in
    0 | 1 | 2) random_menu ;;
    3 | 4 | 5 | 6) random_key ;;
    *) random_click ;;
  esac
  if [ -n "${QUORVEL_STORM_TRACE:-}" ]; then echo "storm: step $step: $last"; fi
  answer_dialogs
  if [ $((step % 100)) -eq 0 ]; then
    probe
    echo "storm: $step steps, $dialogs dialogs answered, $quits quits"
  else
    check_alive
  fi
done

# The end: "Nég." (operation column, under "Noirs et Blancs"), then the
# quit keys at once, so that the close arrives while the operation runs.
probe
for _ in 1 2 3; do answer_dialogs; xdotool key Escape 2>/dev/null || true; done
xdotool windowfocus --sync "$main" 2>/dev/null || true
settings_before=$(stat -c %y "$run/Quorvel.ini" 2>/dev/null || echo none)
for _ in 1 2 3; do
  xdotool mousemove --window "$main" 923 401 mousedown 1 mouseup 1 key --delay 100 alt+f q 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null || break
  xdotool key Escape 2>/dev/null || true
done
kill -0 "$pid" 2>/dev/null && fail "program still running after the quit keys"
status=0
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "program ended with status $status"
grep -q 'AddressSanitizer\|runtime error\|LeakSanitizer' "$log" && fail "sanitizer report"
[ -f "$run/Quorvel.ini" ] || fail "no settings file written"
grep -qx '\[Init\]' "$run/Quorvel.ini" || fail "Quorvel.ini has no [Init] section"
[ "$(stat -c %y "$run/Quorvel.ini")" != "$settings_before" ] || fail "the settings were not written at the close"
echo "storm: settings file $(tr '\n' ' ' < "$run/Quorvel.ini")"
echo "storm: $(find "$run" -name 'orage-*' | wc -l) pictures saved in the temporary folder"
echo "storm: $steps steps passed, $dialogs dialogs answered, $quits quits through the menu (seed $seed)"
