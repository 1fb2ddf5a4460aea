# Shell helpers for driving the real program under Xvfb, sourced by the smoke
# test and the screenshot script.

# wait_window PATTERN TRIES DELAY: prints the first visible window whose
# title matches PATTERN, trying TRIES times DELAY seconds apart; prints
# nothing when none appeared.
wait_window() {
  local window=""
  for _ in $(seq 1 "$2"); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep "$3"
  done
  printf '%s' "$window"
}
