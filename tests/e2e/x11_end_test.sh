#!/usr/bin/env bash
# However the real X11 program is ended, a dragged window reopens where it was left: stopped by
# SIGTERM, SIGINT or SIGHUP, its window destroyed by another client, or its X server gone. Each
# time it ends with code 0, saying nothing on standard error but that the display went away.
# Last, the server goes while the program ends, after it saved its place, its tooltip showing.
#   x11_end_test.sh <program> <work dir> <end_shim.so>
set -euo pipefail
program=$(realpath "$1")
work=$2
shim=$(realpath "$3")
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

# A session's end takes the gauge and the server at almost the same moment: the server goes
# after the place is saved, while the program takes its windows down, its tooltip among them.
# It ends all the same with code 0 and says nothing: its work was done. The shim makes the day
# Christmas Eve (the tree has the tooltip) and ends the server as the settings file is renamed.
hint_shown() {  # a shown override-redirect window other than the gauge's: the tooltip
  local id
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}'); do
    (( id == window )) && continue
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' &&
      xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && return 0
  done
  return 1
}
LD_PRELOAD=$shim PG_SHIM_XMAS_EVE=1 PG_SHIM_KILL_SERVER=$xvfb \
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" start_at "$x" "$y" tooltip
# The gauge is stopped while the tooltip is seen to show, so that the end comes under it.
under_hint=
for attempt in 1 2 3; do
  xdotool mousemove $(( x + 150 )) $(( y + 60 )) mousemove $(( x + 260 )) $(( y + 95 ))
  poll 30 hint_shown || fail "tooltip: none shows on the tree"
  no_font_library "$gauge" "the tooltip"
  kill -STOP "$gauge"
  if hint_shown; then under_hint=1; break; fi
  kill -CONT "$gauge"
done
[[ -n $under_hint ]] || { kill -CONT "$gauge"; fail "tooltip: it never stayed long enough to end under it"; }
kill -TERM "$gauge"
kill -CONT "$gauge"
server_gone() { ! kill -0 "$xvfb" 2>/dev/null || [[ $(ps -o stat= -p "$xvfb") == Z* ]]; }
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
server_gone || fail "tooltip: the server did not go as the place was saved"
quiet tooltip
echo "ok: ended by SIGTERM, SIGINT, SIGHUP, a destroyed window and a lost display; reopened each time where" \
     "dragged; the server lost while ending under the tooltip: status 0, place kept, nothing said"
