#!/usr/bin/env bash
# The real X11 program's CPU bar under a bounded load: each time against the busy share the
# machine showed over the gauge's spans, whatever made it so. Where the loads really made the
# whole machine busy (not so under an affinity limit or a cpuset, where they run on the few
# processors allowed, and the gauge rightly shows the whole machine's share), it is nearly
# full; where they made it clearly busier than half of them did, it shows more.
set -euo pipefail
program=$1
work=$2
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
cores=$(nproc)
start_xvfb
gauge=
load=()
stop_load() { for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done; load=(); }
cleanup() {
  stop_load
  for pid in "$gauge" "$sampler" "$xvfb"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config

start_gauge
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

# The gauge reads the processor times over 200 ms every 400 ms, so the bar on a screenshot
# stands for one such span shortly before it. A sampler records the times every 50 ms; the
# bar is compared with the busy shares of every span of about 200 ms in the second before
# the screenshot, whichever the gauge happened to measure.
sampler=
start_sampler() {
  : >samples.txt
  (
    while :; do
      read -r _ user nice system idle iowait irq softirq steal _ </proc/stat
      echo "${EPOCHREALTIME/[.,]/} $(( user + nice + system + idle + iowait + irq + softirq + steal )) $(( idle + iowait ))"
      sleep 0.05
    done >>samples.txt
  ) &
  sampler=$!
}
# Prints "low high": the least and greatest share of the spans of 150 to 300 ms ending in
# the microsecond window [from, to].
span_shares() {  # from to
  awk -v from="$1" -v to="$2" '
    { t[NR] = $1; total[NR] = $2; idle[NR] = $3 }
    END {
      low = 101; high = -1
      for (j = 1; j <= NR; j++) {
        if (t[j] < from - 1000000 || t[j] > to) continue
        for (i = j - 1; i >= 1 && t[j] - t[i] <= 300000; i--) {
          if (t[j] - t[i] < 150000 || total[j] == total[i]) continue
          share = 100 * ((total[j] - total[i]) - (idle[j] - idle[i])) / (total[j] - total[i])
          if (share < low) low = share
          if (share > high) high = share
        }
      }
      printf "%d %d\n", low, high
    }' samples.txt
}

# Runs a load for a while and checks the bar against the busy shares the gauge may have seen.
check_under_load() {
  local name=$1 from to low high lit
  sleep 1.5  # the load under way for a few of the gauge's spans
  from=${EPOCHREALTIME/[.,]/}
  lit=$(lit_segments)
  to=${EPOCHREALTIME/[.,]/}
  read -r low high <<<"$(span_shares "$from" "$to")"
  (( high >= 0 )) || fail "$name: no processor samples around the screenshot"
  local want_low=$(( (low + 2) / 5 - 3 )) want_high=$(( (high + 2) / 5 + 3 ))
  (( want_low < 1 )) && want_low=1
  echo "$name: machine $low to $high % busy over the gauge's spans, $lit segments lit ($want_low to $want_high expected)"
  (( lit >= want_low && lit <= want_high )) || fail "$name: $lit segments for $low to $high % busy"
  eval "${name}_lit=$lit ${name}_low=$low ${name}_high=$high"
}

# Claims that hold only where the shares measured say the machine was that busy.
check_full() {
  if (( full_low >= 85 )); then
    (( full_lit >= 17 )) || fail "all processors busy ($full_low to $full_high %) shows only $full_lit segments"
  else
    echo "the loads made the machine only $full_low to $full_high % busy (processors allowed: $cores of" \
         "$(nproc --all)): no claim of a full bar"
  fi
}

# Half the cores cannot be told from all of them on a machine that others already keep busy:
# there the bar follows the share measured over the gauge's own spans, whatever it is, and
# with every core busy on top of that it is full, 20 segments give or take 3.
baseline=$(cpu_sample)
sleep 1.3
already=$(share_since "$baseline")
start_sampler
if (( already > 30 )); then
  echo "the machine is already $already % busy without our load: the bar is checked against the share measured"
  check_under_load busy
  busy "$cores"
  check_under_load full
  stop_load
  check_full
  check_gauge_log
  echo "ok (on a busy machine)"
  exit 0
fi

busy $(( cores / 2 ))
check_under_load half
busy $(( cores - cores / 2 ))
check_under_load full
stop_load
check_under_load idle
check_full
if (( full_low > half_high + 25 )); then
  (( half_lit < full_lit )) || fail "half the processors busy ($half_low to $half_high %) shows as much as all" \
                                    "($full_low to $full_high %): $half_lit segments"
fi
check_gauge_log
echo "ok"
