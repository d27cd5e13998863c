#!/usr/bin/env bash
# The real X11 program's CPU bar under a bounded load: about half lit with half the cores
# busy, nearly all with all of them, and back to what the machine shows once the load stops.
set -euo pipefail
program=$1
work=$2
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
cores=$(nproc)
start_xvfb 50
gauge=
load=()
stop_load() { for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done; load=(); }
cleanup() { stop_load; [[ -n "$gauge" ]] && kill "$gauge" 2>/dev/null; kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config

"$program" &
gauge=$!
read -r x y _ <<<"$(window_geometry "$(find_window)")"

# Lit CPU segments: a lit one shows green in its middle column, an unlit cell dark grey.
lit_segments() {
  import -window root screen.png
  local lit=0 i
  for i in $(seq 0 19); do
    local hex
    hex=$(convert screen.png -format "%[hex:p{$(( x + 111 + 7 * i )),$(( y + 52 ))}]" info: | cut -c1-6)
    [[ ${hex:0:2} == 00 && ${hex:4:2} == 00 && ${hex:2:2} != 00 ]] && lit=$(( lit + 1 ))
  done
  echo "$lit"
}

busy() { for _ in $(seq "$1"); do (while :; do :; done) & load+=($!); done; }

# The machine's busy share over a stretch, as the system counts it (iowait as idle).
cpu_sample() { head -n 1 /proc/stat | awk '{ print $2+$3+$4+$5+$6+$7+$8+$9, $5+$6 }'; }
share_since() {
  local t0 i0 t1 i1
  read -r t0 i0 <<<"$1"
  read -r t1 i1 <<<"$(cpu_sample)"
  echo $(( 100 * ((t1 - t0) - (i1 - i0)) / (t1 - t0) ))
}

# Runs a load for a while and checks the bar against the busy share the system saw.
check_under_load() {
  local name=$1 settle
  sleep 1.2
  settle=$(cpu_sample)
  sleep 1.3
  local share lit expected
  share=$(share_since "$settle")
  lit=$(lit_segments)
  expected=$(( (share + 2) / 5 ))
  (( expected < 1 )) && expected=1
  echo "$name: machine $share % busy, $lit segments lit (about $expected expected)"
  (( lit >= expected - 4 && lit <= expected + 4 )) || fail "$name: $lit segments for $share % busy"
  eval "${name}_lit=$lit"
}

# Half the cores cannot be told from all of them on a machine that others already keep busy.
baseline=$(cpu_sample)
sleep 1.3
if (( $(share_since "$baseline") > 30 )); then
  echo "SKIP: the machine is already $(share_since "$baseline") % busy without our load"
  exit 77
fi

busy $(( cores / 2 ))
check_under_load half
busy $(( cores - cores / 2 ))
check_under_load full
stop_load
check_under_load idle
(( full_lit >= 17 )) || fail "all processors busy shows only $full_lit segments"
(( half_lit < full_lit )) || fail "half the processors busy shows as much as all ($half_lit)"
echo "ok"
