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
  trace_file=$(readlink -f "${QUORVEL_STORM_TRACE_FILE:-storm-trace.txt}")
  replay=""
  [ -n "${QUORVEL_STORM_REPLAY:-}" ] && replay=$(readlink -f "$QUORVEL_STORM_REPLAY")
  export QUORVEL_STORM_TRACE_FILE=$trace_file QUORVEL_STORM_REPLAY=$replay
  QUORVEL_STORM_INNER=1 exec "$(dirname "$0")/with_xvfb.sh" "$0" "$program" "$steps"
fi
seed=${QUORVEL_STORM_SEED:-$(( $(date +%s%N) % 1000000 ))}
trace_file=$QUORVEL_STORM_TRACE_FILE
replay=${QUORVEL_STORM_REPLAY:-}
if [ -n "$replay" ]; then
  [ -f "$replay" ] || { echo "storm: no trace $replay"; exit 1; }
  [ "$replay" = "$trace_file" ] && trace_file="$trace_file.replay"
  steps=$(grep -c $'^[0-9]*\t' "$replay" || true)
  echo "storm: replaying $replay ($steps actions), trace in $trace_file"
else
  echo "storm: seed $seed ($steps steps), trace in $trace_file"
fi
RANDOM=$seed
: > "$trace_file"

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
  echo "storm: $* (seed $seed; replay with QUORVEL_STORM_REPLAY=$trace_file)"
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

# One xdotool action of a step, on window w ("" for the focused one). A
# window that closed between the look and the act (a dialog answered by the
# program, a menu that closed) is no failure; any other failure is.
act_x() {
  local w=$1
  shift
  xdotool "$@" 2>>"$work/xdotool.err" && return 0
  # A window that closed meanwhile, or is being unmapped as it closes (its
  # focus then fails while it still has a name), is no failure.
  if [ -n "$w" ] && ! xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'; then return 0; fi
  fail "step $step: xdotool $* failed: $(tail -n 1 "$work/xdotool.err" 2>/dev/null)"
}

# The window of a role, as the program names them; a dialog is any other
# titled window of the program.
window_of() {
  case $1 in
    main) echo "$main" ;;
    aide) xdotool search --all --onlyvisible --pid "$pid" --name '^ Aide$' 2>/dev/null | head -n1 || true ;;
    histo) xdotool search --all --onlyvisible --pid "$pid" --name '^ Histogramme$' 2>/dev/null | head -n1 || true ;;
    convert) xdotool search --all --onlyvisible --pid "$pid" --name '^ Convertisseur RBG$' 2>/dev/null | head -n1 || true ;;
    dialog)
      local w name
      for w in $(xdotool search --all --onlyvisible --pid "$pid" --name '.' 2>/dev/null || true); do
        name=$(xdotool getwindowname "$w" 2>/dev/null || true)
        [ -n "$name" ] && ! [[ "$name" =~ $known ]] && { echo "$w"; return 0; }
      done
      ;;
  esac
  return 0
}

# A step: written to the trace, then done. Its words name windows by role
# and give coordinates, so that a replay does the same whatever it finds.
act() {
  last="$*"
  printf '%s\t%s\n' "$step" "$*" >>"$trace_file"
  local kind=$1 w
  shift
  case $kind in
    click)  # role button x y
      w=$(window_of "$1")
      [ -n "$w" ] || return 0
      act_x "$w" mousemove --window "$w" "$3" "$4" mousedown "$2" mouseup "$2" ;;
    key)  # into the main window
      act_x "$main" windowfocus --sync "$main"
      act_x "" key "$1" ;;
    menu)  # delay keys...
      act_x "$main" windowfocus --sync "$main"
      local delay=$1
      shift
      act_x "" key --delay "$delay" "$@" ;;
    dialog-key | dialog-key-window | dialog-type | dialog-click)
      w=$(window_of dialog)
      [ -n "$w" ] || return 0
      act_x "$w" windowfocus --sync "$w"
      case $kind in
        dialog-key) act_x "" key "$1" ;;
        dialog-key-window) act_x "$w" key --window "$w" "$1" ;;
        dialog-type)
          act_x "" key ctrl+a
          act_x "" type --delay 0 "$run${1#@}"
          act_x "" key Return ;;
        dialog-click) act_x "$w" mousemove --window "$w" "$1" "$2" mousedown 1 mouseup 1 ;;
      esac
      dialogs=$((dialogs + 1)) ;;
    probe) probe ;;
    *) fail "unknown action '$kind' in the trace" ;;
  esac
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

# Dialogs and message boxes: any other titled window, answered by keys (in
# a replay, only the trace answers them).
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
    [ -n "$replay" ] && continue
    # A message box (small, one button) is also answered by a click on the
    # button at its bottom middle, in case the keys went elsewhere.
    geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p' || true)
    if [ -n "$geometry" ] && [ "${geometry#*x}" -lt 200 ] && [ $((RANDOM % 2)) -eq 0 ]; then
      act dialog-click $((${geometry%x*} / 2)) $((${geometry#*x} - 22))
      continue
    fi
    case $((RANDOM % 4)) in
      # Sent to the window itself, past any grab a closing menu left behind.
      3) act dialog-key-window Escape ;;
      0) act dialog-key Escape ;;
      1) act dialog-key Return ;;
      2)
        local pick
        # "@" stands for the program's folder, which a replay makes anew.
        if [ $((RANDOM % 2)) -eq 0 ]; then pick=@/${names[$((RANDOM % ${#names[@]}))]}; else pick=@/orage-$step.jpg; fi
        act dialog-type "$pick"
        ;;
    esac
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
  local role=main
  case $(xdotool getwindowname "$w" 2>/dev/null || true) in
    " Aide") role=aide ;;
    " Histogramme") role=histo ;;
    " Convertisseur RBG") role=convert ;;
  esac
  width=${geometry%x*}
  height=${geometry#*x}
  x=$((RANDOM % width))
  y=$((RANDOM % height))
  local button=1
  [ $((RANDOM % 10)) -eq 0 ] && button=3
  [ $((RANDOM % 12)) -eq 0 ] && button=$((4 + RANDOM % 2))  # the wheel
  act click "$role" "$button" "$x" "$y"
}

keys=(Tab shift+Tab space Return Escape Up Down Left Right Page_Up Page_Down Home End BackSpace Delete
      0 1 2 5 9 minus plus period a e z F1 F10 ctrl+z ctrl+y ctrl+shift+z ctrl+c ctrl+v)
# Real key presses (Qt takes no synthetic ones) into the main window, given
# the focus first; a dialog that opened meanwhile blocks them there.
random_key() {
  dialog_up && return 0
  act key "${keys[$((RANDOM % ${#keys[@]}))]}"
}

# The menus by their accelerators, then a few moves and a choice or a cancel.
# "&Fichier" only through its open and save entries: its "&Quitter" would
# end the storm early (it still may, through the arrows; see check_alive).
menus=(alt+s alt+h alt+n alt+r alt+c alt+d alt+a)
random_menu() {
  dialog_up && return 0
  if [ $((RANDOM % 4)) -eq 0 ]; then
    if [ $((RANDOM % 2)) -eq 0 ]; then act menu 150 alt+f o; else act menu 150 alt+f s; fi
    return 0
  fi
  local sequence=("${menus[$((RANDOM % ${#menus[@]}))]}") moves=$((RANDOM % 6)) i
  for ((i = 0; i < moves; i++)); do sequence+=(Down); done
  if [ $((RANDOM % 4)) -eq 0 ]; then sequence+=(Escape); else sequence+=(Return); fi
  act menu 20 "${sequence[@]}"
}

# Every dialog closed the same way in a run and in its replay: Escape to
# it, and a click on the one button of a message box.
close_dialogs() {
  local w geometry
  for _ in 1 2 3; do
    w=$(window_of dialog)
    [ -n "$w" ] || return 0
    geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p' || true)
    xdotool key --window "$w" Escape 2>/dev/null || true
    if [ -n "$geometry" ] && [ "${geometry#*x}" -lt 200 ]; then
      xdotool mousemove --window "$w" $((${geometry%x*} / 2)) $((${geometry#*x} - 22)) mousedown 1 mouseup 1 2>/dev/null || true
    fi
    xdotool key Escape 2>/dev/null || true
    sleep 0.2
  done
}

# A part of the main window as the program drew it (the main window raised
# above the others first), as a checksum and a picture file.
grab() {  # geometry file
  import -window "$main" -crop "$1" +repage "$2" 2>/dev/null || fail "step $step: cannot grab the main window"
  md5sum < "$2" | cut -c1-32
}

# The state that must hold whatever came before: "Img initiale" shows the
# picture as loaded, and the statistics panels then read what they read
# every other time that picture was shown so; the settings file parses.
declare -A statistics_of=()
check_state() {
  sleep 0.7  # a capture timer started by an open has fired
  xdotool windowraise "$main" 2>/dev/null || true
  act_x "$main" mousemove --window "$main" 896 69 mousedown 1 mouseup 1  # "Img initiale"
  local picture previous="" stats i
  for i in $(seq 1 20); do
    sleep 0.3
    picture=$(grab 650x650+4+58 "$work/picture.png")
    [ "$picture" = "$previous" ] && break
    previous=$picture
  done
  # The six statistics after the size panels, which name the file, not the picture.
  stats=$(grab 532x34+126+20 "$work/statistics.png")
  if [ -z "${statistics_of[$picture]:-}" ]; then
    statistics_of[$picture]=$stats
    cp "$work/statistics.png" "$work/statistics-$picture.png"
  elif [ "${statistics_of[$picture]}" != "$stats" ]; then
    cp "$work/statistics.png" "$work/statistics-now.png"
    [ -n "${QUORVEL_STORM_SHOT:-}" ] && cp "$work/statistics-$picture.png" "$QUORVEL_STORM_SHOT.before.png" \
      && cp "$work/statistics.png" "$QUORVEL_STORM_SHOT.after.png"
    fail "step $step: after \"Img initiale\" the statistics panels read otherwise than before for the same picture"
  fi
  if [ -f "$run/Quorvel.ini" ]; then
    grep -qx '\[Init\]' "$run/Quorvel.ini" && ! grep -qvxE '\[Init\]|Aide=[01]' "$run/Quorvel.ini" \
      || fail "step $step: the settings file does not parse: $(tr '\n' '|' < "$run/Quorvel.ini")"
  fi
  probes=$((probes + 1))
}

# The program answers when a click on the histogram button (top bar, never
# covered by another window) shows or hides the histogram window. A command
# running ignores the click, so it is tried again for a while.
visible_histogram() { xdotool search --all --onlyvisible --pid "$pid" --name '^ Histogramme$' 2>/dev/null | head -n1 || true; }
probe() {
  local before after
  close_dialogs
  check_alive
  before=$(visible_histogram)
  for _ in $(seq 1 30); do
    act_x "$main" mousemove --window "$main" 820 37 mousedown 1 mouseup 1
    for _ in $(seq 1 10); do
      after=$(visible_histogram)
      if [ "$before" != "$after" ]; then
        check_state
        return 0
      fi
      sleep 0.1
    done
    check_alive
    close_dialogs
  done
  fail "program stopped answering at step $step"
}

quits=0
dialogs=0
probes=0
last=""
step=0
start_program
check_state  # the start picture's statistics
if [ -n "$replay" ]; then
  while IFS=$'\t' read -r step line; do
    [[ "$step" =~ ^[0-9]+$ ]] || continue
    # shellcheck disable=SC2086  # the words of a step are plain
    act $line
    if [ -n "${QUORVEL_STORM_TRACE:-}" ]; then echo "storm: step $step: $last"; fi
    answer_dialogs
    check_alive
  done < "$replay"
else
  for ((step = 1; step <= steps; step++)); do
    case $((RANDOM % 20)) in
      0 | 1 | 2) random_menu ;;
      3 | 4 | 5 | 6) random_key ;;
      *) random_click ;;
    esac
    if [ -n "${QUORVEL_STORM_TRACE:-}" ]; then echo "storm: step $step: $last"; fi
    answer_dialogs
    if [ $((step % 100)) -eq 0 ]; then
      act probe
      echo "storm: $step steps, $dialogs dialogs answered, $quits quits, $probes state checks"
    else
      check_alive
    fi
  done
fi

# The end: "Nég." (operation column, under "Noirs et Blancs"), then the
# quit keys at once, so that the close arrives while the operation runs.
probe
close_dialogs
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
echo "storm: $steps steps passed, $dialogs dialogs answered, $probes state checks over ${#statistics_of[@]} pictures, $quits quits through the menu (seed $seed, trace $trace_file)"
