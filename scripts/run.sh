#!/usr/bin/env bash
# Starts the gauge; with no X display, inside Xvfb, with a screenshot every two seconds.
set -euo pipefail
program=${1:?program}
shot=${2:-build/screenshot.png}

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  exec "$program"
fi

display=:$(( 90 + RANDOM % 9 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
"$program" &
gauge=$!
# The gauge goes first, so that it does not see its display vanish under it.
cleanup() {
  kill "$gauge" 2>/dev/null || true
  wait "$gauge" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 0' INT TERM
echo "No X display: the gauge runs under Xvfb on $DISPLAY."
echo "A screenshot is written to $shot every two seconds. Press Ctrl-C to stop."
while kill -0 "$gauge" 2>/dev/null; do
  import -window root "$shot.tmp.png" 2>/dev/null && mv "$shot.tmp.png" "$shot"
  sleep 2
done
wait "$gauge"
