#!/usr/bin/env bash
# The real X11 program under a Wayland desktop: weston with XWayland, on weston's x11 backend
# inside a private Xvfb (the only backend here that takes input). Weston's window manager moves
# its frames without telling the client; the place saved after a drag must still be the
# window's real one, whether the program is stopped or closed by its close mark.
set -euo pipefail
program=$(realpath "$1")
work=$2
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
command -v weston >/dev/null || fail "weston is not installed"
gauge= weston=
cleanup() {
  for pid in "$gauge" "$weston" "$xvfb"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
rm -rf "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" weston.log
mkdir -m 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/pulsegrid/registry.reg

start_xvfb 50
outer=$DISPLAY
weston --backend=x11-backend.so --xwayland --no-config --use-pixman --width=1024 --height=768 \
  --socket=pulsegrid-$$ --log="$work/weston.log" >/dev/null 2>&1 &
weston=$!
# XWayland's display, as weston reports it.
inner=
listening() { inner=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' weston.log 2>/dev/null | tail -n 1); [[ -n "$inner" ]]; }
poll 60 listening || fail "weston started no XWayland (see weston.log)"
# Weston's output is a window on the outer display: input goes there.
output_window() { xdotool search --class '^Weston Compositor$' 2>/dev/null | head -n 1; }
poll 30 output_window >/dev/null || fail "no weston window on $outer"
read -r ox oy _ <<<"$(window_geometry "$(output_window)")"

on_inner() { DISPLAY=$inner "$@"; }
place_of() { on_inner window_geometry "$window" | awk '{print $1, $2}'; }

start() {
  DISPLAY=$inner "$program" 2>>"$work/pulsegrid.log" &
  gauge=$!
  window=$(on_inner find_window)
  drawn() { on_inner xwininfo -id "$window" | grep -q 'IsViewable'; }
  poll 30 drawn || fail "the window is not shown"
}

# Drags by the title strip with weston's pointer until XWayland has the window where the
# pointer put it; sets $x, $y.
drag() {  # dx dy
  local x0 y0 px py tx ty
  read -r x0 y0 <<<"$(place_of)"
  px=$(( ox + x0 + 60 )) py=$(( oy + y0 + 10 ))
  tx=$(( px + $1 )) ty=$(( py + $2 ))
  # A press that reaches weston before it has put the new window under the pointer moves
  # nothing: press again, for up to a minute in all.
  for _ in $(seq 6); do
    xdotool mousemove "$px" "$py"
    xdotool mousedown 1
    for _ in $(seq 100); do
      xdotool mousemove $(( tx - 1 )) "$ty" mousemove "$tx" "$ty"
      read -r x y <<<"$(place_of)"
      [[ "$x,$y" == "$(( x0 + $1 )),$(( y0 + $2 ))" ]] && break
      sleep 0.05
    done
    xdotool mouseup 1
    [[ "$x,$y" == "$x0,$y0" ]] || break
  done
  # Known to happen with weston's x11 backend on a quiet machine: its move never starts from
  # the synthetic press. That says nothing of the program, so the check is skipped, not failed.
  if [[ "$x,$y" == "$x0,$y0" ]]; then
    echo "SKIP: weston never started the move from the pointer's press" >&2
    exit 77
  fi
  [[ "$x,$y" == "$(( x0 + $1 )),$(( y0 + $2 ))" ]] || fail "dragged from $x0,$y0 by $1,$2: at $x,$y"
  # Off the window, so that nothing after the drag tells the program where it is.
  xdotool mousemove $(( ox + 1000 )) $(( oy + 700 ))
}

# Stopped after a drag: the place is asked of the server.
start
drag 200 150
kill -TERM "$gauge"
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
first="$x,$y"

# Closed by its close mark after another drag.
start
drag 150 100
xdotool mousemove $(( ox + x + 8 )) $(( oy + y + 8 )) click 1
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
echo "ok: under weston with XWayland, saved where the window was dragged: $first when stopped, $x,$y when closed"
