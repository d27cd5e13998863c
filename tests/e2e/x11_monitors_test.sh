#!/usr/bin/env bash
# The real X11 program on monitors set up through RandR: it opens on the primary monitor, a
# place on the second monitor is kept, a place on a monitor that has gone is not used, and its
# popup menu follows monitors changed while it runs.
set -euo pipefail
program=$(realpath "$1")
work=$2
wm_delete=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
mkdir -p "$work"
cd "$work"
work=$PWD

source "$here/x11_lib.sh"
xvfb=
gauge=
cleanup() {
  for pid in "$gauge" "$xvfb"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

stop_screen() {
  [[ -n "$xvfb" ]] || return 0
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  xvfb=
}

# A fresh Xvfb of the given size. It never resets, so the monitors set below stay after
# xrandr, the last client, disconnects.
start_screen() {  # WxH
  stop_screen
  start_private_xvfb "$PWD" "${1}x24"
}

# Splits the screen into RandR monitors, each "[*]name WxH+X+Y", the first one on the screen's
# output; * marks the primary one.
set_monitors() {
  local output=screen monitor name geometry count
  for monitor in "$@"; do
    name=${monitor%% *} geometry=${monitor#* }
    local w=${geometry%%x*} rest=${geometry#*x}
    local h=${rest%%+*} at=${rest#*+}
    # Millimetres do not matter here; 96 dpi.
    xrandr --setmonitor "$name" "$w/$(( w * 254 / 960 ))x$h/$(( h * 254 / 960 ))+$at" "$output" >/dev/null ||
      fail "xrandr --setmonitor $monitor"
    output=none
  done
  count=$(xrandr --listmonitors | awk 'NR == 1 { print $2 }')
  [[ "$count" == "$#" ]] || fail "$count monitors instead of $#: $(xrandr --listmonitors)"
}

settings=$work/config/pulsegrid/registry.reg
export XDG_CONFIG_HOME=$work/config

# Starts the gauge; sets $gauge and $window, and $x $y to where the window opened.
start_gauge() {
  "$program" >>gauge.log 2>>"$gauge_log" &
  gauge=$!
  shown() { [[ -n $(xdotool search --name '^PULSEGRID$' 2>/dev/null | head -n 1) ]]; }
  poll 30 shown || fail "no window titled PULSEGRID"
  window=$(xdotool search --name '^PULSEGRID$' | head -n 1)
  read -r x y _ <<<"$(window_geometry "$window")"
}

close_gauge() {  # expected saved left, top
  "$wm_delete" "$window"
  expect_closed_and_saved "$gauge" "$settings" "$1" "$2"
}

# Two 1280 x 1024 monitors side by side on one 2560 x 1024 screen.
start_screen 2560x1024
set_monitors "*left 1280x1024+0+0" "right 1280x1024+1280+0"
rm -rf "$XDG_CONFIG_HOME"
start_gauge
[[ "$x,$y" == "640,682" ]] || fail "opened at $x,$y, not at 640,682 on the primary monitor"
# Onto the second monitor; closed there, reopened there.
drag_by "$window" $(( x + 60 )) $(( y + 10 )) 1000 -300
close_gauge 1640 382
start_gauge
[[ "$x,$y" == "1640,382" ]] || fail "reopened at $x,$y, not on the second monitor at 1640,382"
close_gauge 1640 382
echo "ok: two monitors: opened on the primary at 640,682, reopened on the second at 1640,382"

# The second monitor is gone: the default place instead of one that cannot be seen.
start_screen 1280x1024
start_gauge
[[ "$x,$y" == "640,682" ]] || fail "on a single 1280 x 1024 screen opened at $x,$y, not at 640,682"
close_gauge 640 682
echo "ok: one monitor: the place on the monitor that has gone is not used"

# A landscape primary beside a portrait monitor: the whole screen's middle is on neither.
start_screen 3000x1920
set_monitors "*landscape 1920x1080+0+0" "portrait 1080x1920+1920+0"
rm -rf "$XDG_CONFIG_HOME"
start_gauge
[[ "$x,$y" == "960,720" ]] || fail "beside a portrait monitor opened at $x,$y, not at 960,720 on the primary"
close_gauge 960 720
echo "ok: landscape beside portrait: opened on the primary at 960,720"

# The monitors change while the gauge runs: its popup menu is placed on the monitors as they
# are now. Clicked near the left monitor's right edge, the menu opens to the left of the
# pointer; once one monitor spans the whole screen, at the pointer.
menu_left_at() {  # px py: the left edge of the shown menu whose top is at py, right of or at px-200
  xwininfo -root -children | awk -v px="$1" -v py="$2" '
    $1 ~ /^0x/ && match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+  /) {
      split(substr($0, RSTART, RLENGTH - 2), g, /[x+]/)
      if (g[4] == py && g[3] <= px && g[3] > px - 200 && g[1] < 200) print $1, g[3]
    }' | while read -r id left; do is_viewable "$id" && echo "$left"; done | head -n 1
}
menu_shown() { [[ -n $(menu_left_at "$@") ]]; }
menu_gone() { ! menu_shown "$@"; }
start_screen 2560x1024
set_monitors "*left 1280x1024+0+0" "right 1280x1024+1280+0"
rm -rf "$XDG_CONFIG_HOME"
start_gauge
drag_by "$window" $(( x + 60 )) $(( y + 10 )) 500 0
read -r x y _ <<<"$(window_geometry "$window")"
mx=1270 my=$(( y + 60 ))
xdotool mousemove "$mx" "$my" click 3
poll 30 menu_shown "$mx" "$my" || fail "no popup menu at $mx,$my"
left=$(menu_left_at "$mx" "$my")
(( left < mx )) || fail "beside the left monitor's edge the menu opened at $left, not to the left of $mx"
xdotool key Escape
poll 30 menu_gone "$mx" "$my" || fail "the popup menu stays after Escape"
xrandr --delmonitor right >/dev/null
xrandr --delmonitor left >/dev/null
set_monitors "*whole 2560x1024+0+0"
xdotool mousemove "$mx" "$my" click 3
poll 30 menu_shown "$mx" "$my" || fail "no popup menu at $mx,$my on the one monitor"
left=$(menu_left_at "$mx" "$my")
[[ "$left" == "$mx" ]] || fail "on one monitor spanning the screen the menu opened at $left, not at the pointer, $mx"
xdotool key Escape
poll 30 menu_gone "$mx" "$my" || fail "the popup menu stays after Escape on the one monitor"
close_gauge "$x" "$y"
stop_screen
echo "ok: monitors changed while it runs: the menu placed on the monitors of the moment"
