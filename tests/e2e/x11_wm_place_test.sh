#!/usr/bin/env bash
# Under window managers that place a window by rules of their own or as if it had the frame it
# leaves off (i3, fvwm, awesome, herbstluftwm; sway, through XWayland), each with its stock
# settings and no more than the one line the README gives for it: the gauge is undecorated,
# its cut-away shows what is behind it, it opens exactly at its saved place three starts in a
# row, and after a drag, a close and a start, at the dragged place. Under sway, which centres
# every window it is given, the saved place stays the one the user chose until the user moves
# the window. Last, with another window lying under the saved place, which the pointer in the
# cut-away is over.
#   x11_wm_place_test.sh <program> <work dir> i3|fvwm|awesome|herbstluftwm|sway
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$(realpath "$1")
work=$2
wm_name=$3
case $wm_name in
  i3 | fvwm | awesome | herbstluftwm | sway) ;;
  *) echo "usage: $0 program work-dir i3|fvwm|awesome|herbstluftwm|sway" >&2; exit 2 ;;
esac
rm -rf "$work"
mkdir -p "$work"
cd "$work"

source "$here/x11_lib.sh"
gauge= wm= other=
swayhome=
cleanup() {
  for pid in "$gauge" "$other" "$wm" "${xvfb:-}"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
  [[ -z "$swayhome" ]] || rm -rf "$swayhome"
}
trap cleanup EXIT

# Nothing of the user's: the settings, and the window manager's own files and sockets.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/pulsegrid"
chmod 700 "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/pulsegrid/registry.reg
save_place() {  # x y
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n"l"=dword:%08x\n"t"=dword:%08x\n' "$1" "$2" \
    >"$settings"
}
save_place 300 300
command -v "$wm_name" >/dev/null || fail "$wm_name is not installed"

# What the test does through the desktop: a screenshot, the pointer.
shot() { import -window root "$1"; }
click_at() { xdotool mousemove "$1" "$2" click 1; }
wm_running() {
  xwininfo -root -all >/dev/null 2>&1 &&
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

if [[ $wm_name == sway ]]; then
  # A Wayland compositor on its X11 backend, a window on a private Xvfb that gives it a pointer.
  # It refuses to run as root: it runs as nobody, and lets root's clients onto its XWayland.
  command -v grim >/dev/null || fail "grim is not installed"
  user=$(id -un)
  [[ $(id -u) -ne 0 ]] || user=nobody
  # Its files where that user can reach them, whoever owns the build tree.
  swayhome=$(mktemp -d /tmp/pulsegrid-sway.XXXXXX)
  mkdir -p "$swayhome/run" "$swayhome/shots"
  chmod 700 "$swayhome/run"
  chown -R "$user:" "$swayhome"
  printf '%s\n' 'include /etc/sway/config' \
    "exec sh -c 'xhost +si:localuser:root && echo \"\$DISPLAY\" >$swayhome/run/xwayland.display'" \
    >"$swayhome/config"
  start_xvfb
  outer=$DISPLAY
  xhost +si:localuser:"$user" >/dev/null
  as_user() {
    local as=()
    [[ $(id -u) -ne 0 ]] || as=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups)
    "${as[@]}" env -i PATH=/usr/bin:/bin HOME="$swayhome" XDG_RUNTIME_DIR="$swayhome/run" "$@"
  }
  as_user DISPLAY="$outer" WLR_BACKENDS=x11 WLR_X11_OUTPUTS=1 WLR_RENDERER=pixman \
    sway -c "$swayhome/config" >wm.log 2>&1 &
  wm=$!
  announced() { [[ -s $swayhome/run/xwayland.display ]] || ! kill -0 "$wm" 2>/dev/null; }
  poll 60 announced || true
  DISPLAY=$(cat "$swayhome/run/xwayland.display" 2>/dev/null || true)
  [[ $DISPLAY == :* ]] || fail "sway gave no XWayland: $(tail -c 300 wm.log)"
  export DISPLAY
  wayland=$(cd "$swayhome/run" && ls wayland-? | head -n 1)
  shot() {
    as_user WAYLAND_DISPLAY="$wayland" grim "$swayhome/shots/shot.png"
    cp "$swayhome/shots/shot.png" "$1"
  }
  # Sway's own pointer, moved and pressed through its socket, until XWayland has it at the
  # point: a pointer driven from the outer display follows only after crossing into sway's
  # output window, a crossing that can be lost.
  sock=$(ls "$swayhome"/run/sway-ipc.*.sock)
  cursor() { as_user swaymsg -s "$sock" seat - cursor "$@" >/dev/null; }
  point_at() {  # x y
    at() { [[ "$(xdotool getmouselocation)" == "x:$1 y:$2 "* ]]; }
    nudge() { cursor set $(( $1 - 1 )) "$2"; cursor set "$1" "$2"; at "$1" "$2"; }
    poll 60 nudge "$1" "$2" ||
      fail "sway never took the pointer to $1,$2: $(xdotool getmouselocation 2>&1) (see pointer.png)" \
        "$(shot "$work/pointer.png")"
  }
  click_at() { point_at "$1" "$2"; cursor press button1; cursor release button1; }
  wm_running() { true; }
else
  start_xvfb
  case $wm_name in
    # Its defaults, with no first-start wizard and no bar: a config that says nothing else.
    i3) printf 'font pango:monospace 8\n' >i3.config
        i3 -c "$work/i3.config" >wm.log 2>&1 & ;;
    # The built-in defaults and the README's one line: fvwm reads no decoration hints by default.
    fvwm) printf 'Style Pulsegrid !Title, !Borders\n' >fvwm.config
          fvwm -f "$work/fvwm.config" >wm.log 2>&1 & ;;
    # The stock rc.lua and the README's one rule, after its rule that puts title bars on
    # normal windows.
    awesome) mkdir -p "$XDG_CONFIG_HOME/awesome"
             rule='    { rule = { class = "Pulsegrid" }, properties = { titlebars_enabled = false, border_width = 0 } },'
             awk -v rule="$rule" '/^}$/ && !done && rules { print rule; done = 1 } /^awful.rules.rules = /{ rules = 1 } { print }' \
               /etc/xdg/awesome/rc.lua >"$XDG_CONFIG_HOME/awesome/rc.lua"
             grep -qF "$rule" "$XDG_CONFIG_HOME/awesome/rc.lua" || fail "the rule did not go into rc.lua"
             awesome >wm.log 2>&1 & ;;
    # The stock autostart and the README's one line: herbstluftwm frames every window it manages.
    herbstluftwm) mkdir -p "$XDG_CONFIG_HOME/herbstluftwm"
                  { cat /etc/xdg/herbstluftwm/autostart; echo 'hc rule class=Pulsegrid manage=off'; } \
                    >"$XDG_CONFIG_HOME/herbstluftwm/autostart"
                  chmod +x "$XDG_CONFIG_HOME/herbstluftwm/autostart"
                  herbstluftwm >wm.log 2>&1 & ;;
  esac
  wm=$!
fi
poll 30 wm_running || fail "$wm_name did not take the screen: $(tail -c 300 wm.log)"
if [[ $wm_name == herbstluftwm ]]; then
  # It takes the screen before its autostart has run.
  ruled() { herbstclient list_rules 2>/dev/null | grep -q 'class=Pulsegrid'; }
  poll 30 ruled || fail "herbstluftwm did not take the rule: $(tail -c 300 wm.log)"
fi

# The window's frame: its ancestor that is a child of the root, or the window itself.
frame_of() {  # window
  local window=$1 parent
  while :; do
    parent=$(xwininfo -children -id "$window" | awk '/Parent window id/ { print $4 }')
    [[ -n "$parent" && "$parent" != "$(xwininfo -root | awk '/Window id/ { print $4 }')" ]] || break
    window=$parent
  done
  echo "$window"
}
# Undecorated: no frame extents, and a frame no larger than the window, without a border.
check_undecorated() {
  local extents frame size
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
  [[ -z "$extents" || "$extents" == "0, 0, 0, 0" ]] || fail "decorated: _NET_FRAME_EXTENTS $extents"
  frame=$(frame_of "$window")
  size=$(xwininfo -id "$frame" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } /Border width:/ { b = $3 }
                                      END { print w "x" h " border " b }')
  [[ "$size" == "274x112 border 0" ]] || fail "decorated: the frame is $size"
}
# Nothing of the gauge's or a window manager's in the 30 rows above the window, nor in the
# cut-away: both show the desktop as it is once the window has gone (a desktop may still be
# drawing its wallpaper when the window opens).
shown_at=
shot_shown() {  # x y: where the window is
  shot "$work/shown.png"
  shown_at="$1 $2"
}
check_cut_away() {
  local x y diff area
  read -r x y <<<"$shown_at"
  shot "$work/gone.png"
  for area in "294x30+$(( x - 10 ))+$(( y - 30 ))" "150x19+$(( x + 124 ))+$y"; do
    convert "$work/gone.png" -crop "$area" +repage "$work/want.png"
    convert "$work/shown.png" -crop "$area" +repage "$work/got.png"
    diff=$(compare -metric AE "$work/want.png" "$work/got.png" null: 2>&1 || true)
    [[ "$diff" == 0 ]] || fail "$diff pixels of $area differ from the desktop behind the window (see shown.png)"
  done
}

# Starts the gauge and checks that it opens at x, y and stays there; sets $gauge and $window.
# Under sway it opens where sway puts it: $x, $y say where.
start_at() {  # x y what
  "$program" 2>>"$gauge_log" &
  gauge=$!
  window=$(find_window)
  shown() { xwininfo -id "$window" 2>/dev/null | grep -q IsViewable; }
  poll 30 shown || fail "$3: not shown"
  if [[ $wm_name == sway ]]; then
    # Where sway centres it; asked once to move, it keeps it there.
    read -r x y _ <<<"$(window_geometry "$window")"
    return
  fi
  in_place() { read -r x y _ <<<"$(window_geometry "$window")"; [[ "$x,$y" == "$1,$2" ]]; }
  poll 30 in_place "$1" "$2" || fail "$3: opened at $x,$y, not $1,$2"
}
close_saving() {  # x y: the close hot spot of the window where it is, then the place saved
  read -r x y _ <<<"$(window_geometry "$window")"
  click_at $(( x + 8 )) $(( y + 8 ))
  expect_closed_and_saved "$gauge" "$settings" "$1" "$2"
}
# Pressed on the title strip, moved until the window has followed; sway takes the move over a
# moment after the press and misses any motion before that.
# A move follows real motion only, which sway's pointer gets from the outer display: both
# pointers are put on the title strip, and the outer one presses and moves.
sway_drag() {  # dx dy
  local x0=$x y0=$y want="$(( x + $1 )),$(( y + $2 ))" end=$(( SECONDS + 30 ))
  DISPLAY=$outer xdotool mousemove $(( x0 + 60 )) $(( y0 + 10 ))
  point_at $(( x0 + 60 )) $(( y0 + 10 ))
  DISPLAY=$outer xdotool mousedown 1
  while (( SECONDS < end )); do
    DISPLAY=$outer xdotool mousemove $(( x0 + 59 + $1 )) $(( y0 + 10 + $2 )) mousemove $(( x0 + 60 + $1 )) $(( y0 + 10 + $2 ))
    read -r x y _ <<<"$(window_geometry "$window")"
    [[ "$x,$y" == "$want" ]] && break
    sleep 0.05
  done
  DISPLAY=$outer xdotool mouseup 1
  [[ "$x,$y" == "$want" ]] || fail "dragged from $x0,$y0 by $1,$2: at $x,$y"
}

# Another window under the saved place (awesome would place the gauge away from it): the
# gauge opens at its place all the same, and the pointer in its cut-away is over the window
# behind, which a click there reaches.
with_other_window() {  # x y: the saved place
  xlogo -geometry 400x300+250+250 2>/dev/null &
  other=$!
  other_window() { xdotool search --class '^XLogo$' 2>/dev/null | head -n 1; }
  poll 30 other_window >/dev/null || fail "xlogo did not open"
  start_at "$1" "$2" "with another window under the saved place"
  read -r x y _ <<<"$(window_geometry "$window")"
  if [[ $wm_name == sway ]]; then point_at $(( x + 200 )) $(( y + 10 )); else xdotool mousemove $(( x + 200 )) $(( y + 10 )); fi
  under() { [[ "$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')" == "$(other_window)" ]]; }
  poll 30 under || fail "the cut-away takes the pointer: $(xdotool getmouselocation), not xlogo's $(other_window)"
  close_saving "$1" "$2"
}

# The one override-redirect window shown (the gauge's menu): "x y width height".
menu_geometry() {
  local id
  for id in $(xwininfo -root -children | awk '$1 ~ /^0x/ { print $1 }'); do
    xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && xwininfo -id "$id" | grep -q IsViewable &&
      { window_geometry "$id"; return 0; }
  done
  return 1
}

start_at 300 300 "first start"
check_undecorated
if [[ $wm_name == sway ]]; then
  # Away from its saved place, the menu still opens where the pointer is.
  point_at $(( x + 200 )) $(( y + 60 ))
  cursor press button3
  cursor release button3
  read_menu() { read -r mx my _ <<<"$(menu_geometry)" && [[ -n "$mx" ]]; }
  poll 30 read_menu || fail "no menu after a right click"
  [[ "$mx,$my" == "$(( x + 200 )),$(( y + 60 ))" ]] || fail "the menu opened at $mx,$my, not at the pointer $(( x + 200 )),$(( y + 60 ))"
  # Closed by a click beside it, on the gauge's body: XWayland sees sway's pointer only over its
  # own windows.
  point_at $(( x + 20 )) $(( y + 100 ))
  cursor press button1
  cursor release button1
  menu_gone() { ! menu_geometry >/dev/null; }
  poll 30 menu_gone || fail "the menu stays open after a click elsewhere"
fi
shot_shown "$x" "$y"
close_saving 300 300
check_cut_away
start_at 300 300 "second start"
close_saving 300 300
start_at 300 300 "third start"
if [[ $wm_name == sway ]]; then
  sway_drag 40 30
  dragged="$x,$y"
  close_saving "$x" "$y"
  start_at "$x" "$y" "after the drag"
  close_saving "${dragged%,*}" "${dragged#*,}"
  with_other_window "${dragged%,*}" "${dragged#*,}"
  echo "ok (sway): undecorated, the cut-away shows the desktop and the window behind; opened where sway" \
    "puts it, the saved place kept at 300,300 three starts in a row, and the place dragged to ($dragged)" \
    "saved after a drag"
  exit 0
fi
drag_by "$window" 360 310 40 30
close_saving 340 330
start_at 340 330 "after the drag"
close_saving 340 330
# awesome places a new window away from the others: another one under the saved place.
with_other_window 340 330
echo "ok ($wm_name): undecorated, the cut-away shows the desktop and the window behind; opened at the" \
  "saved place 300,300 three times, and at 340,330 after a drag and with another window there, to the pixel"
