#!/usr/bin/env bash
# The real X11 program under a Wayland desktop: weston with XWayland, on weston's x11 backend
# inside a private Xvfb (the only backend here that takes input). Weston's window manager moves
# its frames without telling the client; the place saved after a drag must still be the
# window's real one, whether the program is stopped or closed by its close mark. The cut-away
# shows weston's desktop.
set -euo pipefail
program=$(realpath "$1")
work=$2
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
command -v weston >/dev/null || fail "weston is not installed"
gauge= weston= xvfb=
cleanup() {
  # The gauge ends first: weston's end takes XWayland and the gauge's window with it.
  if [[ -n "$gauge" ]]; then
    kill "$gauge" 2>/dev/null || true
    gone() { ! kill -0 "$gauge" 2>/dev/null; }
    poll 10 gone || true
  fi
  for pid in "$weston" "$xvfb"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
rm -rf "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" weston.log
mkdir -m 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/pulsegrid/registry.reg

start_xvfb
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
read -r ox oy ow _ <<<"$(window_geometry "$(output_window)")"
# A point of the outer screen off weston's window.
outside="$(( ox + ow + 10 )) $(( oy + 10 ))"
(( ox + ow + 10 < 1280 )) || fail "weston's window leaves no room beside it"

on_inner() { DISPLAY=$inner "$@"; }
place_of() { on_inner window_geometry "$window" | awk '{print $1, $2}'; }

start() {
  DISPLAY=$inner "$program" 2>>"$gauge_log" &
  gauge=$!
  window=$(on_inner find_window)
  drawn() { on_inner xwininfo -id "$window" | grep -q 'IsViewable'; }
  poll 30 drawn || fail "the window is not shown"
}

# Puts the pointer on the point x, y of weston's desktop and waits until XWayland has it there.
# Weston's x11 backend learns where the pointer is only when it crosses into weston's window,
# and follows it by relative motion after that. The crossing it gets when its window is mapped
# under the pointer is sometimes lost; its pointer then sits at 0,0, on its own panel, however
# the real one moves, and every press lands there. So the pointer leaves weston's window and
# comes back at the point. XWayland learns of the pointer only from weston, once weston has it
# over one of XWayland's windows: that is the sign that a press will reach the gauge.
point_at() {  # x y
  local end=$(( SECONDS + 60 ))
  at() { [[ "$(on_inner xdotool getmouselocation)" == "x:$1 y:$2 "* ]]; }
  while (( SECONDS < end )); do
    # shellcheck disable=SC2086
    xdotool mousemove $outside mousemove $(( ox + $1 )) $(( oy + $2 ))
    poll 2 at "$1" "$2" && return 0
  done
  # Weston that never puts its pointer where the real one is cannot be driven: nothing here
  # says anything of the program, so the check is skipped, not failed.
  echo "SKIP: weston never took the pointer to $1,$2" >&2
  exit 77
}

# Drags by the title strip with weston's pointer until XWayland has the window where the
# pointer put it; sets $x, $y.
drag() {  # dx dy
  local x0 y0 tx ty want end
  read -r x0 y0 <<<"$(place_of)"
  point_at $(( x0 + 60 )) $(( y0 + 10 ))
  tx=$(( ox + x0 + 60 + $1 )) ty=$(( oy + y0 + 10 + $2 ))
  want="$(( x0 + $1 )),$(( y0 + $2 ))" end=$(( SECONDS + 60 ))
  xdotool mousedown 1
  # Weston takes the move over a moment after the press and misses any motion before that:
  # the pointer keeps nudging at the target until the window has followed.
  while (( SECONDS < end )); do
    xdotool mousemove $(( tx - 1 )) "$ty" mousemove "$tx" "$ty"
    read -r x y <<<"$(place_of)"
    [[ "$x,$y" == "$want" ]] && break
    sleep 0.05
  done
  xdotool mouseup 1
  [[ "$x,$y" == "$want" ]] || fail "dragged from $x0,$y0 by $1,$2: at $x,$y"
  # Off the window, so that nothing after the drag tells the program where it is.
  xdotool mousemove $(( ox + 1000 )) $(( oy + 700 ))
}

# The cut-away right of the title strip shows weston's desktop, which ignores the window's
# shape: those pixels are transparent. Seen from outside, with weston's pointer away, once
# weston has placed the window. Weston lays the shadow of its frame under the whole window,
# so the desktop shows there darkened: not one pixel black, as an opaque cut-away was, and
# the desktop's pattern in it.
cut_away_shows_desktop() {  # desktop.png: the screen before the window opened
  local x y area
  shows() {
    read -r x y <<<"$(place_of)"
    area="150x19+$(( ox + x + 124 ))+$(( oy + y ))"
    convert desktop.png -crop "$area" +repage want.png
    DISPLAY=$outer import -window root shown.png
    convert shown.png -crop "$area" +repage got.png
    [[ "$(convert got.png -fill white +opaque black -format '%[fx:mean==1]' info:)" == 1 ]] &&
      [[ "$(compare -metric NCC want.png got.png null: 2>&1 | awk '{ print ($1 > 0.3) }')" == 1 ]]
  }
  poll 30 shows || fail "the cut-away does not show the desktop behind it (see shown.png)"
}

# Stopped after a drag: the place is asked of the server.
# shellcheck disable=SC2086
xdotool mousemove $outside
# Weston's desktop is drawn a moment after XWayland listens: the screen twice the same, not black.
desktop_drawn() {
  DISPLAY=$outer import -window root desktop.png
  [[ "$(convert desktop.png -format '%[hex:p{'$(( ox + 500 ))','$(( oy + 400 ))'}]' info:)" != 000000* ]] &&
    [[ -f desktop.last.png && "$(compare -metric AE desktop.png desktop.last.png null: 2>&1 || true)" == 0 ]] ||
    { cp desktop.png desktop.last.png; false; }
}
poll 60 desktop_drawn || fail "weston's desktop is not drawn (see desktop.png)"
start
cut_away_shows_desktop
drag 200 150
kill -TERM "$gauge"
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
first="$x,$y"

# Closed by its close mark after another drag.
start
drag 150 100
point_at $(( x + 8 )) $(( y + 8 ))
xdotool click 1
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
echo "ok: under weston with XWayland, saved where the window was dragged: $first when stopped, $x,$y when closed"
