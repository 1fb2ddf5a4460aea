# Shell helpers for driving the real program under Xvfb, sourced by the smoke
# test and the screenshot script.

# wait_search TRIES DELAY SEARCH...: prints the first visible window that
# `xdotool search --onlyvisible SEARCH...` finds, trying TRIES times DELAY
# seconds apart; prints nothing when none appeared.
wait_search() {
  local tries=$1 delay=$2 window=""
  shift 2
  for _ in $(seq 1 "$tries"); do
    window=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep "$delay"
  done
  printf '%s' "$window"
}

# wait_window PATTERN TRIES DELAY: the first visible window whose title matches.
wait_window() { wait_search "$2" "$3" --name "$1"; }

# quit_with_ctrl_q WINDOW PID [activate]: Ctrl+Q to the program's main
# window until its process ends, three tries at most (on a loaded machine a
# key may come before the window takes it). With "activate" the window is
# raised through the window manager and the key typed, else the key is sent
# to the window. Returns 1 when the program is still running.
quit_with_ctrl_q() {
  local window=$1 pid=$2 how=${3:-send}
  for _ in 1 2 3; do
    if [ "$how" = activate ]; then
      xdotool windowactivate --sync "$window" 2>/dev/null || true
      xdotool key ctrl+q 2>/dev/null || true
    else
      xdotool windowfocus --sync "$window" 2>/dev/null || true
      xdotool key --window "$window" ctrl+q 2>/dev/null || true
    fi
    for _ in $(seq 1 30); do
      kill -0 "$pid" 2>/dev/null || return 0
      sleep 0.1
    done
  done
  ! kill -0 "$pid" 2>/dev/null
}
