#!/usr/bin/env bash
# The real X11 program's window commands on a bare X server ("bare") and under openbox
# ("openbox"): an undecorated L-shaped window in its place, the drag by the title strip,
# Top Most against another window, minimise and restore, and the close hot spot after all that.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
program=$(realpath "$1")
work=$2
mode=$3
hold_grab=$4
[[ "$mode" == bare || "$mode" == openbox ]] || { echo "usage: $0 program work-dir bare|openbox hold_grab" >&2; exit 2; }
mkdir -p "$work"
cd "$work"
rm -f ./*.png

source "$here/x11_lib.sh"
# A white root: what shows through the cut-away corner is plain to see.
start_xvfb -wr
gauge= other= wm= holder=
cleanup() {
  for pid in "$gauge" "$other" "$wm" "$holder" "$xvfb"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# Nothing of the user's: settings, and the window manager's files too.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
rm -rf "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

# The window that EWMH's check property on the root names, if it names itself too.
wm_check() {
  local check
  check=$(xprop -root -notype -f _NET_SUPPORTING_WM_CHECK 32x ' $0' _NET_SUPPORTING_WM_CHECK 2>/dev/null |
          awk '$2 ~ /^0x/ {print $2}')
  [[ -n "$check" ]] && xprop -id "$check" -notype -f _NET_SUPPORTING_WM_CHECK 32x ' $0' \
                         _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q " $check\$"
}
wm_supports_moveresize() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q '_NET_WM_MOVERESIZE\b'; }
if [[ $mode == openbox ]]; then
  command -v openbox >/dev/null || fail "openbox is not installed"
  openbox --sm-disable >openbox.log 2>&1 &
  wm=$!
  poll 30 wm_check || fail "openbox did not take the screen"
  poll 30 wm_supports_moveresize || fail "openbox lists no _NET_WM_MOVERESIZE"
else
  ! wm_check || fail "a window manager runs on the private display"
fi

# Small readers of the window's state (map_state and is_viewable: x11_lib.sh).
is_unmapped() { [[ $(map_state "$1") == IsUnMapped ]]; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ {print $3}'; }
net_wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
has_state() { net_wm_state "$1" | grep -q "_NET_WM_STATE_$2\b"; }
lacks_state() { ! has_state "$@"; }
# The root's child that holds a window: the window itself, or a window manager's frame.
root=$(( $(xwininfo -root | awk '/Window id:/ {print $4}') ))
toplevel() {
  local window=$1 parent
  while parent=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ {print $4}') &&
        [[ -n "$parent" ]] && (( parent != root )); do
    window=$parent
  done
  echo $(( window ))
}
# Whether window a is stacked above window b; xwininfo lists the root's children top first.
stacked_above() {  # a b
  local a b id
  a=$(toplevel "$1")
  b=$(toplevel "$2")
  while read -r id _; do
    [[ "$id" == 0x* ]] || continue
    (( id == a )) && return 0
    (( id == b )) && return 1
  done < <(xwininfo -root -children)
  return 1
}
# A screenshot's region: the count of its colours, and its first pixel.
region() {  # png WxH+X+Y
  convert "$1" -crop "$2" +repage -format '%k %[hex:p{0,0}]' info: | awk '{print $1, tolower(substr($2, 1, 6))}'
}
shows_root() { [[ $(region "$1" "$2") == "1 ffffff" ]]; }

# On screen: the title strip, the body and the cut-away corner right of the strip.
shoot() { import -window root "$1"; }
strip() { echo "124x19+$1+$2"; }
corner() { echo "150x19+$(( $1 + 124 ))+$2"; }
# Left of the title strip's marks and below it: drawn by us, whatever else is on screen.
drawn() { shoot "$1" && ! shows_root "$1" "$(strip "$2" "$3")" && ! shows_root "$1" "94x50+$(( $2 + 20 ))+$(( $3 + 40 ))"; }
check_outline() {  # png x y what
  ! shows_root "$1" "$(strip "$2" "$3")" || fail "$4: the title strip is not drawn"
  shows_root "$1" "$(corner "$2" "$3")" || fail "$4: the corner right of the strip is not see-through ($(region "$1" "$(corner "$2" "$3")"))"
  local at
  at=$(xdotool mousemove $(( $2 + 200 )) $(( $3 + 5 )) getmouselocation --shell | awk -F= '/WINDOW/ {print $2}')
  [[ $at != "$window" && $at != "$(toplevel "$window")" ]] || fail "$4: the corner takes the pointer"
}

start_gauge
window=$(find_window)
poll 30 is_viewable "$window" || fail "the window is not shown"

# In its place, its size, with no frame or border of a window manager's.
read -r x y w h <<<"$(window_geometry "$window")"
[[ "$w x $h at $x,$y" == "274 x 112 at 640,682" ]] || fail "$w x $h at $x,$y, expected 274 x 112 at 640,682"
xprop -id "$window" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0,' || fail "no undecorated hint: $(xprop -id "$window" _MOTIF_WM_HINTS)"
xwininfo -id "$window" | grep -q 'Override Redirect State: no' || fail "override-redirect: no window manager would see it"
# Its process, named with the machine it runs on, for whoever would end it.
owner=$(xprop -id "$window" _NET_WM_PID WM_CLIENT_MACHINE | sed -n 's/^_NET_WM_PID(CARDINAL) = //p; s/^WM_CLIENT_MACHINE(STRING) = //p' |
        tr '\n' ' ')
[[ "$owner" == "$gauge \"$(hostname)\" " ]] || fail "pid and machine: $owner, not $gauge on $(hostname)"
top=$(toplevel "$window")
if [[ $mode == openbox ]]; then
  (( top != window )) || fail "openbox did not take the window"
  read -r fx fy fw fh <<<"$(window_geometry "$top")"
  [[ "$fw x $fh at $fx,$fy" == "274 x 112 at 640,682" ]] || fail "the frame is $fw x $fh at $fx,$fy: decorated"
  extents() { xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= 0, 0, 0, 0$'; }
  poll 30 extents || fail "frame extents: $(xprop -id "$window" _NET_FRAME_EXTENTS)"
  [[ $(wm_state "$window") == Normal ]] || fail "WM_STATE $(wm_state "$window")"
else
  (( top == window )) || fail "reparented without a window manager"
fi
xwininfo -id "$top" | grep -q 'Border width: 0' || fail "a border around the window"
poll 30 drawn shown.png "$x" "$y" || fail "the window is not drawn"
check_outline shown.png "$x" "$y" "at start"
convert shown.png -crop "$(strip "$x" "$y")" +repage strip.png

# Another window over the body's left end, mapped later: above ours.
xmessage -geometry 200x120+440+690 -name other "another window" &
other=$!
find_other() { xdotool search --onlyvisible --name '^other$' 2>/dev/null | head -n 1; }
other_shown() { [[ -n $(find_other) ]]; }
poll 30 other_shown || fail "xmessage did not show"
other_window=$(find_other)
poll 30 stacked_above "$other_window" "$window" || fail "the other window is not above ours"

# The drag ends where the pointer is released, by the WM's move or by our own, even when
# the program gets to the press only after the pointer has moved on.
drag_by "$window" $(( x + 60 )) $(( y + 10 )) -100 -30 "$gauge"
read -r x y _ <<<"$(window_geometry "$window")"

# Top Most from the popup menu: its first and only item.
# The menu opens at the pointer: a shown window placed exactly there.
menu_at() {  # px py
  local id
  id=$(xwininfo -root -children | awk -v at="+$1+$2" '$1 ~ /^0x/ && index($0, at "  " at) {print $1; exit}')
  [[ -n "$id" ]] && is_viewable "$id"
}
no_menu_at() { ! menu_at "$@"; }
mx=$(( x + 200 )) my=$(( y + 60 ))
# While another client holds the keyboard the menu cannot take it: after a few tries it
# closes by itself with no choice, rather than staying open with no way to dismiss it.
rm -f grab.in grab.out
mkfifo grab.in
"$hold_grab" <grab.in >grab.out &
holder=$!
exec 3>grab.in
held() { grep -q held grab.out; }
poll 30 held || fail "the other client could not grab the keyboard"
xdotool mousemove "$mx" "$my" click 3
# Seen open first: a menu not yet opened is not one that closed.
poll 30 menu_at "$mx" "$my" || fail "with the keyboard held elsewhere, no popup menu at $mx,$my"
poll 30 no_menu_at "$mx" "$my" || fail "with the keyboard held elsewhere, the popup menu stays open"
exec 3>&-
wait "$holder" || true
holder=
lacks_state "$window" ABOVE || fail "a menu that could not grab chose Top Most"
# Another client takes the pointer between the click's release and the menu's first grab, and
# lets it go a moment later: the menu grabs it then and stays open. The gauge is stopped over
# the click so that the other grab surely comes first.
rm -f grab.out
kill -STOP "$gauge"
xdotool mousemove "$mx" "$my" click 3
"$hold_grab" pointer >grab.out 2>grab.err &
holder=$!
poll 30 held || { kill -CONT "$gauge"; fail "the other client could not grab the pointer: $(cat grab.err)"; }
kill -CONT "$gauge"
released() { grep -q released grab.out; }
poll 30 released || fail "the other client's grab did not end"
wait "$holder" || true
holder=
poll 30 menu_at "$mx" "$my" || fail "no popup menu at $mx,$my after another client's grab"
pointer_taken() { "$hold_grab" probe; }
poll 30 pointer_taken || fail "the popup menu never took the pointer after another client's grab"
menu_at "$mx" "$my" || fail "the popup menu closed itself after another client's grab"
xdotool mousemove $(( mx + 30 )) $(( my + 10 )) click 1
poll 30 no_menu_at "$mx" "$my" || fail "the popup menu stays"
poll 30 has_state "$window" ABOVE || fail "Top Most: no _NET_WM_STATE_ABOVE ($(net_wm_state "$window"))"
no_font_library "$gauge" "the popup menu"
poll 30 stacked_above "$window" "$other_window" || fail "Top Most: not above the other window"
# The other window comes to the front (activated by the user, or raised by its program):
# ours stays above it. Under the window manager its layers do that, on a bare server we do.
bring_other_forward() {
  if [[ $mode == openbox ]]; then
    timeout 10 xdotool windowactivate --sync "$other_window" || fail "the other window was not activated"
  else
    # In one connection: the raise is done when the geometry comes back.
    xdotool windowraise "$other_window" getwindowgeometry "$other_window" >/dev/null
  fi
}
bring_other_forward
poll 30 stacked_above "$window" "$other_window" || fail "Top Most: the other window came over ours"

# Minimise by the hot spot: the window leaves the screen, iconic.
xdotool mousemove $(( x + 112 )) $(( y + 8 )) click 1
poll 30 is_unmapped "$window" || fail "minimise: still $(map_state "$window")"
iconic() { [[ $(wm_state "$window") == Iconic ]]; }
poll 30 iconic || fail "minimise: WM_STATE $(wm_state "$window")"
if [[ $mode == openbox ]]; then
  poll 30 has_state "$window" HIDDEN || fail "minimise: not hidden ($(net_wm_state "$window"))"
fi
shoot hidden.png
shows_root hidden.png "$(strip "$x" "$y")" || fail "minimise: the strip is still on screen"
# Meanwhile the other window comes forward; ours must come back above it all the same.
bring_other_forward

# Restored, as the WM's task list would or, on a bare server, by mapping it again.
if [[ $mode == openbox ]]; then
  xdotool windowactivate "$window" 2>/dev/null || fail "restore: windowactivate failed"
else
  xdotool windowmap "$window"
fi
poll 30 is_viewable "$window" || fail "restore: $(map_state "$window")"
normal() { [[ $(wm_state "$window") == Normal ]]; }
poll 30 normal || fail "restore: WM_STATE $(wm_state "$window")"
poll 30 lacks_state "$window" HIDDEN || fail "restore: still hidden"
read -r rx ry _ <<<"$(window_geometry "$window")"
[[ "$rx,$ry" == "$x,$y" ]] || fail "restored at $rx,$ry, not $x,$y"
has_state "$window" ABOVE || fail "restore: Top Most lost ($(net_wm_state "$window"))"
poll 30 stacked_above "$window" "$other_window" || fail "restore: below the other window"
poll 30 drawn restored.png "$x" "$y" || fail "restore: not drawn again"
check_outline restored.png "$x" "$y" "restored"
same_strip() { convert restored.png -crop "$(strip "$x" "$y")" +repage restored-strip.png &&
               [[ $(compare -metric AE strip.png restored-strip.png null: 2>&1) == 0 ]]; }
same_strip || fail "restore: the title strip differs from the one at start"

# Dragging still works, and the close hot spot ends the program, saving the last place.
drag_by "$window" $(( x + 60 )) $(( y + 10 )) 40 20
read -r x y _ <<<"$(window_geometry "$window")"
xdotool mousemove $(( x + 8 )) $(( y + 8 )) click 1
expect_closed_and_saved "$gauge" "$XDG_CONFIG_HOME/pulsegrid/registry.reg" "$x" "$y"
echo "ok ($mode): undecorated in place, L-shaped, dragged, Top Most over another window, minimised," \
     "restored in place with its outline and Top Most, dragged again, closed at $x,$y"
