#!/usr/bin/env bash
# Under a window manager that places a borderless window as if it had the frame it leaves off
# (i3, fvwm with their default settings), the gauge opens exactly at its saved place, and a
# close saves that same place: it does not creep across the screen from start to start. The
# same after a drag.
#   x11_wm_place_test.sh <program> <work dir> i3|fvwm
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$(realpath "$1")
work=$2
wm_name=$3
[[ "$wm_name" == i3 || "$wm_name" == fvwm ]] || { echo "usage: $0 program work-dir i3|fvwm" >&2; exit 2; }
rm -rf "$work"
mkdir -p "$work"
cd "$work"

source "$here/x11_lib.sh"
gauge= wm=
cleanup() {
  for pid in "$gauge" "$wm" "${xvfb:-}"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Nothing of the user's: the settings, and the window manager's own files and sockets.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/pulsegrid"
chmod 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/pulsegrid/registry.reg
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n"l"=dword:%08x\n"t"=dword:%08x\n' 300 300 \
  >"$settings"

start_xvfb
command -v "$wm_name" >/dev/null || fail "$wm_name is not installed"
case $wm_name in
  # Its defaults, with no first-start wizard and no bar: a config that says nothing else.
  i3) printf 'font pango:monospace 8\n' >i3.config
      i3 -c "$work/i3.config" >wm.log 2>&1 & ;;
  fvwm) printf '' >fvwm.config
        fvwm -f "$work/fvwm.config" >wm.log 2>&1 & ;;
esac
wm=$!
wm_running() {
  xwininfo -root -all >/dev/null 2>&1 &&
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}
poll 30 wm_running || fail "$wm_name did not take the screen: $(tail -c 300 wm.log)"

# Starts the gauge and checks that it opens at x, y and stays there; sets $gauge and $window.
start_at() {  # x y what
  "$program" 2>>"$gauge_log" &
  gauge=$!
  window=$(find_window)
  local ax ay
  in_place() { read -r ax ay _ <<<"$(window_geometry "$window")"; [[ "$ax,$ay" == "$1,$2" ]]; }
  poll 30 in_place "$1" "$2" || fail "$3: opened at $ax,$ay, not $1,$2"
}
close_at() {  # x y what: the close hot spot, then the saved place
  xdotool mousemove $(( $1 + 8 )) $(( $2 + 8 )) click 1
  expect_closed_and_saved "$gauge" "$settings" "$1" "$2"
}

start_at 300 300 "first start"
close_at 300 300 "first start"
start_at 300 300 "second start"
drag_by "$window" 360 310 40 30
close_at 340 330 "after the drag"
start_at 340 330 "after the drag"
close_at 340 330 "the start after the drag"
echo "ok ($wm_name): opened at the saved place 300,300 twice, and at 340,330 after a drag, to the pixel"
