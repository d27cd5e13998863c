#!/usr/bin/env bash
# Starting at login, as the README and the manual page tell it: the menu entry copied into
# ~/.config/autostart/ is one that desktop-file-validate and dex accept, and dex's autostart,
# which runs a session's autostart entries as a desktop does, starts the gauge from it: its
# window comes up, its close saves the place in the same private home.
#   x11_autostart_test.sh <program> <work dir> <menu entry>
set -euo pipefail
program=$(realpath "$1")
work=$2
entry=$(realpath "$3")
rm -rf "$work"
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
end_both_on_exit

# A private home, and no system autostart folder: no other entry of this machine starts, and
# the user's own settings are never touched.
export HOME=$PWD/home XDG_CONFIG_HOME=$PWD/home/.config XDG_CONFIG_DIRS=$PWD/no-system-config
mkdir -p "$XDG_CONFIG_HOME/autostart" bin
# The entry starts the program by name from the PATH, as an installed copy is found.
ln -s "$program" bin/pulsegrid
export PATH=$PWD/bin:$PATH

cp "$entry" "$XDG_CONFIG_HOME/autostart/"
copy=$XDG_CONFIG_HOME/autostart/$(basename "$entry")
report=$(desktop-file-validate "$copy" 2>&1) || fail "desktop-file-validate rejects the autostart entry: $report"
[[ -z "$report" ]] || fail "desktop-file-validate warns about the autostart entry: $report"
planned=$(dex --autostart --dry-run --verbose 2>&1) || fail "dex refuses the autostart folder: $planned"
[[ "$planned" == *"Autostart file: $copy"*"Executing command: pulsegrid"* ]] ||
  fail "dex would not start the gauge from the entry: $planned"

start_xvfb
dex --autostart 2>>"$gauge_log" || fail "dex --autostart failed"
window=$(find_window)
gauge=$(xdotool getwindowpid "$window")
[[ "$(readlink -f "/proc/$gauge/exe")" == "$program" ]] || fail "the window is not the gauge's: process $gauge"
read -r x y w h <<<"$(window_geometry "$window")"
[[ "$w x $h" == "274 x 112" ]] || fail "the gauge started at login is $w x $h"

# Its close mark, as the user would: the place goes into the private home's settings.
xdotool mousemove $(( x + 8 )) $(( y + 8 )) click 1
gone() { ! kill -0 "$gauge" 2>/dev/null; }
poll 30 gone || fail "the gauge started at login did not end at its close mark"
gauge=
saved_place_is "$XDG_CONFIG_HOME/pulsegrid/registry.reg" "$x" "$y" || fail "its place $x,$y was not saved"
check_gauge_log
echo "ok: the entry in $XDG_CONFIG_HOME/autostart validates, and dex's autostart started the gauge from it"
