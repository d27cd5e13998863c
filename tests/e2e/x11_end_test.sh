#!/usr/bin/env bash
# However the real X11 program is ended, a dragged window reopens where it was left: stopped by
# SIGTERM, SIGINT or SIGHUP, its window destroyed by another client, or its X server gone. Each
# time it ends with code 0, saying nothing on standard error but that the display went away.
set -euo pipefail
program=$(realpath "$1")
work=$2
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
end_both_on_exit
export XDG_CONFIG_HOME=$work/config
rm -rf "$XDG_CONFIG_HOME"
settings=$XDG_CONFIG_HOME/pulsegrid/registry.reg

# Starts the program and checks that it opens at x, y; sets $gauge, $window and $log.
start_at() {  # x y round
  log=$work/$3.log
  "$program" 2>"$log" &
  gauge=$!
  window=$(find_window)
  local ax ay
  in_place() { read -r ax ay _ <<<"$(window_geometry "$window")"; [[ "$ax,$ay" == "$1,$2" ]]; }
  poll 10 in_place "$1" "$2" || fail "$3: opened at $ax,$ay, not $1,$2"
}

# Drags the window by dx, dy; sets $x, $y to where it is now.
drag() {  # dx dy
  read -r x y _ <<<"$(window_geometry "$window")"
  drag_by "$window" $(( x + 60 )) $(( y + 10 )) "$1" "$2"
  read -r x y _ <<<"$(window_geometry "$window")"
}

quiet() {  # round
  [[ ! -s "$log" ]] || fail "$1: on standard error: $(head -c 500 "$log")"
}

start_xvfb
x=640 y=682
for round in TERM INT HUP; do
  start_at "$x" "$y" "$round"
  drag 30 -20
  kill -"$round" "$gauge"
  expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
  quiet "$round"
done

# Destroyed by another client, as a window manager's kill or xdotool does.
start_at "$x" "$y" destroy
drag -50 25
xdotool windowclose "$window"
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
quiet destroy

# The X server ends under it, as at the end of a session.
start_at "$x" "$y" display
drag 70 40
pid=$gauge
kill "$xvfb"
expect_closed_and_saved "$pid" "$settings" "$x" "$y"
grep -q 'connection to the X display is lost' "$log" || fail "display: nothing said of the lost display"
wait "$xvfb" 2>/dev/null || true
start_xvfb
start_at "$x" "$y" after-display
kill -TERM "$gauge"
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
echo "ok: ended by SIGTERM, SIGINT, SIGHUP, a destroyed window and a lost display; reopened each time where dragged"
