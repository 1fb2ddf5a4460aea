#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb at depth 24, on a display
# number the server picks and reports itself (-displayfd), so that servers
# started at the same moment by parallel tests never race for one number, and
# kept up while clients come and go (-noreset: a reset between two xdotool
# calls hung up on the program being started). Ends the server after.
#   with_xvfb.sh COMMAND [ARGS...]
set -euo pipefail
dir=$(mktemp -d)
xvfb=""
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
exec {fd}>"$dir/display"
Xvfb -displayfd "$fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$dir/xvfb.log" 2>&1 &
xvfb=$!
exec {fd}>&-
for _ in $(seq 1 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "with_xvfb: Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
status=0
"$@" || status=$?
exit "$status"
