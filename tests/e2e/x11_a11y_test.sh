#!/usr/bin/env bash
# The real X11 program as a screen reader meets it: a private session bus with at-spi2-core's
# bus launcher and registry, all under the test's own Xvfb. With accessibility off the gauge
# keeps away from the accessibility bus; turned on while it runs, it joins it, and a reader
# finds its tree (bars, text, buttons, extents at the window's place after a drag), hears the
# memory bar when the memory in use changes, sees the window stop showing when it is minimised
# and chooses "Top Most" in the popup menu. The bus
# goes away and comes back: the gauge runs on, silent, and joins it again. Last the reader
# presses "Close": the gauge ends with 0, its place saved. Drawn at twice the size, it gives
# its extents at twice the size, finds the session bus without being told its address, and its
# keys, with the registry not answering, still reach it.
#   x11_a11y_test.sh <program> <work dir> <memory_follow>
set -euo pipefail
program=$(realpath "$1")
work=$2
follow=$(realpath "$3")
reader=$(dirname "$(realpath "$0")")/a11y_reader.py
rm -rf "$work"
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"

# Nothing of the user's: settings, runtime files and GSettings stay in the work directory.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data HOME=$work
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
unset AT_SPI_BUS_ADDRESS
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/pulsegrid/registry.reg

session= launcher= monitor=
end_all() {
  for pid in "$gauge" "$launcher" "$monitor" "$session" "${xvfb:-}"; do
    [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true
  done
}
gauge=
trap end_all EXIT
start_xvfb

source "$(dirname "$(realpath "$0")")/session_bus.sh"
start_session_bus "$work" || fail "no session bus"
session=$session_bus
DBUS_SESSION_BUS_ADDRESS=$session_address
export DBUS_SESSION_BUS_ADDRESS

# Every message on the session bus, to see when the gauge has had its answer.
dbus-monitor --session >monitor.log 2>&1 &
monitor=$!

/usr/libexec/at-spi-bus-launcher >launcher.log 2>&1 &
launcher=$!
owned() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
            string:org.a11y.Bus >/dev/null 2>&1; }
poll 30 owned || fail "at-spi-bus-launcher did not take org.a11y.Bus: $(cat launcher.log)"

set_status() {  # true|false
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled "variant:boolean:$1" >/dev/null
}
a11y_address() {
  dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' '
}
not_on_a11y_bus() { ! on_a11y_bus "$1"; }

set_status false
a11y=$(a11y_address)
[[ $a11y == unix:* ]] || fail "no accessibility bus: $a11y"

# Off: the gauge asks the session bus, hears "no", and stays off the accessibility bus.
start_gauge
window=$(find_window)
answered() { grep -q 'string "org.a11y.Status"' monitor.log && grep -A3 'method return' monitor.log |
               grep -q 'IsEnabled'; }
poll 30 answered || fail "the gauge never asked for org.a11y.Status"
poll 2 on_a11y_bus "$gauge" && fail "with accessibility off, the gauge is on the accessibility bus"

# On while it runs: it joins, and leaves again when turned off.
set_status true
poll 30 on_a11y_bus "$gauge" || fail "accessibility turned on, the gauge did not join its bus"
set_status false
poll 30 not_on_a11y_bus "$gauge" || fail "accessibility turned off, the gauge stayed on its bus"
set_status true
poll 30 on_a11y_bus "$gauge" || fail "accessibility turned on again, the gauge did not join its bus"

# The tree, after a drag: the extents follow the window.
read -r x y w h <<<"$(window_geometry "$window")"
drag_by "$window" $(( x + 60 )) $(( y + 10 )) 37 -23
read -r x y w h <<<"$(window_geometry "$window")"
/usr/bin/python3 "$reader" tree "$x" "$y" "$w" "$h" extents1.json || fail "the reader's tree"

# A value event from the memory bar as the memory in use changes.
set +e
/usr/bin/python3 "$reader" values "$follow" "$x" "$y"
code=$?
set -e
if [[ $code -eq 77 ]]; then
  echo "this machine cannot show the memory bar move: the value event is not checked"
elif [[ $code -ne 0 ]]; then
  fail "the reader heard no value event"
fi

# Minimised, the window is not showing, and says so; mapped again, it is.
/usr/bin/python3 "$reader" minimise "xdotool windowmap $window" || fail "the reader's view of a minimised window"

# The popup menu while it is open: "Top Most" chosen through its action keeps the window above.
above() { xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
above && fail "the window is kept above before Top Most was chosen"
xdotool mousemove $(( x + 200 )) $(( y + 60 )) click 3
/usr/bin/python3 "$reader" menu "Top Most" $(( x + 200 )) $(( y + 60 )) || fail "the reader's popup menu"
poll 30 above || fail "Top Most chosen through the menu item's action: not kept above"

# The accessibility bus goes away under the gauge: it runs on and says nothing, and it joins
# the bus that comes next once that is turned on.
kill "$launcher"
wait "$launcher" || true
launcher=
bus_gone() { ! dbus-send --bus="$a11y" --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId \
               >/dev/null 2>&1; }
poll 30 bus_gone || fail "the accessibility bus outlived its launcher"
/usr/libexec/at-spi-bus-launcher >launcher2.log 2>&1 &
launcher=$!
poll 30 owned || fail "the second at-spi-bus-launcher did not take org.a11y.Bus: $(cat launcher2.log)"
set_status true
a11y=$(a11y_address)
poll 30 on_a11y_bus "$gauge" || fail "the gauge did not join the new accessibility bus"
kill -0 "$gauge" 2>/dev/null || fail "the gauge ended with its accessibility bus"
[[ ! -s "$gauge_log" ]] || fail "the gauge spoke of its accessibility bus going away"

# "Close" pressed through its action: the program ends with 0, its place saved.
/usr/bin/python3 "$reader" press Close || fail "the reader could not press Close"
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"

# Drawn twice the size, the gauge gives a reader its extents twice the size too, where it is.
# This one is not told the session bus's address: it finds the bus where libdbus would, as
# "bus" in the runtime folder.
socket=$(sed -nE 's/^unix:path=([^,]*).*/\1/p' <<<"$session_address")
[[ -S "$socket" ]] || fail "the session bus's address names no socket: $session_address"
ln -s "$socket" "$XDG_RUNTIME_DIR/bus"
DBUS_SESSION_BUS_ADDRESS= "$program" --scale 2 2>>"$gauge_log" &
gauge=$!
window=$(find_window)
read -r x y w h <<<"$(window_geometry "$window")"
[[ "$w x $h" == "548 x 224" ]] || fail "with --scale 2 the window is $w x $h"
poll 30 on_a11y_bus "$gauge" || fail "at --scale 2 the gauge did not join the accessibility bus"
/usr/bin/python3 "$reader" tree "$x" "$y" "$w" "$h" extents2.json extents1.json || fail "the reader's tree at --scale 2"
# Its keys go to the registry first; a registry that does not answer (stopped here) lets each
# one through after a short wait: Tab, Tab and Enter from the CPU bar press Close.
registry=$(dbus-send --bus="$a11y" --print-reply=literal --dest=org.freedesktop.DBus / \
             org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry | awk '{ print $2 }')
[[ $registry =~ ^[0-9]+$ ]] || fail "no registry on the accessibility bus"
kill -STOP "$registry"
resume_registry() { kill -CONT "$registry" 2>/dev/null || true; }
trap 'resume_registry; end_all' EXIT
xdotool windowfocus --sync "$window"
xdotool key Tab Tab Return
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
resume_registry
echo "ok"
