#!/usr/bin/env bash
# The real X11 program's command line on a live X server: --help and --version print on
# standard output and end with 0, an unknown argument is named on standard error and ends with
# 2, and none of them makes a window (the root window's watcher sees none created) or needs a
# display at all.
#   x11_cli_test.sh <program> <work dir> <version>
set -euo pipefail
program=$(realpath "$1")
work=$2
version=$3
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
watcher=
xvfb=
cleanup() {
  for pid in "$watcher" "$xvfb"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$PWD/config

start_xvfb
# Every window made on the screen, and a mark set on the root window before and after the runs
# (again until the watcher reports it, which is then listening): the server reports events in
# order, so a window made before the last mark is reported before it.
: >events.log
xev -root -event substructure -event property >events.log &
watcher=$!
mark() {  # name
  seen() {
    xprop -root -f "$1" 32c -set "$1" 1
    grep -q "($1)" events.log
  }
  poll 30 seen "$1" || fail "the root window's watcher does not see $1: $(tail -c 300 events.log)"
}
mark PULSEGRID_TEST_BEFORE

usage_line="Usage: pulsegrid [--scale N]"
refusal='pulsegrid: unknown argument "--bogus"; pulsegrid --help lists the options'
cases=(
  "--help|0|$usage_line|"
  "--version|0|pulsegrid $version|"
  "-h|0|$usage_line|"
  "-V|0|pulsegrid $version|"
  "--bogus|2||$refusal"
)
for display in "$DISPLAY" ""; do
  for c in "${cases[@]}"; do
    IFS='|' read -r arg want_status want_out want_err <<<"$c"
    status=0
    DISPLAY=$display "$program" "$arg" >out.txt 2>err.txt || status=$?
    what="pulsegrid $arg (DISPLAY=$display)"
    [[ $status == "$want_status" ]] || fail "$what ends with $status, not $want_status: $(cat err.txt)"
    [[ $(head -n 1 out.txt) == "$want_out" ]] || fail "$what prints: $(cat out.txt)"
    [[ $(cat err.txt) == "$want_err" ]] || fail "$what says on standard error: $(cat err.txt)"
  done
done
# The whole usage: the options and where the settings are.
DISPLAY= "$program" --help >out.txt
for part in "--scale N" PULSEGRID_SCALE --version "pulsegrid/registry.reg"; do
  grep -qF -- "$part" out.txt || fail "the usage does not name $part: $(cat out.txt)"
done

mark PULSEGRID_TEST_AFTER
! grep -q CreateNotify events.log || fail "a window was made: $(grep -A1 CreateNotify events.log)"
[[ ! -e config ]] || fail "the settings were touched: $(find config)"
echo "ok"
