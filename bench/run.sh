#!/usr/bin/env bash
# Idle overhead of the gauge beside the gauges people already run and beside bare loops that
# only wake: every 10 ms; on the 64 Hz grid the gauge's timers keep to; with the gauge's own
# wake-ups (that grid and the processor gauge's 200 ms round trip between worker and loop);
# and those wake-ups with the read of /proc/meminfo every grid tick that the memory gauge
# must make. Measured from outside by frameprobe. All seven run at the same time, each on
# an Xvfb of its own, so that whatever else the machine does weighs on all of them alike
# and the ratios hold even where the absolute figures do not. Writes a Markdown table to OUT
# and prints it.
#   bench/run.sh BUILD_DIR OUT [SECONDS]
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
seconds=${3:-30}
work=$build/bench/work
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# A config of its own so the user's settings are not touched and every run starts alike.
export XDG_CONFIG_HOME=$work/config
cat >conky.conf <<'CONF'
conky.config = {
  out_to_x = true, out_to_console = false, own_window = true, own_window_type = 'normal',
  update_interval = 0.2, double_buffer = true, use_xft = false, font = 'fixed',
  minimum_width = 160, background = false,
};
conky.text = [[
CPU ${cpubar 8,120}
MEM ${membar 8,120}
]];
CONF

servers=()
probes=()
trap 'for p in "${probes[@]}" "${servers[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT

# Starts one program under its own Xvfb and the probe that watches it.
start() {  # key command...
  local key=$1 display; shift
  # The server takes the first display free and says which; it never resets, which would drop
  # a program connecting just as xdpyinfo leaves.
  : >"xvfb-$key.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"xvfb-$key.display" >"xvfb-$key.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 400); do [[ -s "xvfb-$key.display" ]] && break; sleep 0.05; done
  display=:$(head -n 1 "xvfb-$key.display")
  for _ in $(seq 200); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  DISPLAY=$display "$build/bench/frameprobe" 2 "$seconds" "$@" >"$key.out" 2>"$key.log" &
  probes+=($!)
}

names=(pulsegrid "xload -update 1" "conky, bars every 0.2 s" "floor: a bare loop woken every 10 ms"
       "floor: a bare loop woken on a 64 Hz grid"
       "floor: the gauge's own wake-ups (64 Hz grid, 200 ms worker round trip)"
       "floor: the gauge's own wake-ups and a read of /proc/meminfo every grid tick")
keys=(pulsegrid xload conky floor grid own mem)
echo "measuring for $seconds s, side by side ..." >&2
start pulsegrid "$build/platform/x11/pulsegrid"
start xload xload -update 1
start conky conky -c "$work/conky.conf"
start floor "$build/bench/tickfloor" 10
start grid "$build/bench/tickfloor" grid
start own "$build/bench/tickfloor" gauge
start mem "$build/bench/tickfloor" gauge meminfo
for i in "${!probes[@]}"; do
  wait "${probes[$i]}" || { cat "${keys[$i]}.log" >&2; echo "${names[$i]}: the probe failed" >&2; exit 1; }
done

rows=()
for i in "${!keys[@]}"; do
  key=${keys[$i]}
  declare -A m=()
  while IFS="=" read -r field value; do m[$field]=$value; done <"$key.out"
  cpu_pct=$(awk -v c="${m[cpu_s]}" -v s="${m[measured_s]}" 'BEGIN { printf "%.3f", 100 * c / s }')
  rows+=("| ${names[$i]} | ${m[cpu_s]} | $cpu_pct | $(awk -v k="${m[peak_rss_kb]}" 'BEGIN { printf "%.2f", k / 1024 }') | ${m[wakeups_per_s]} | ${m[frames_per_s]} | ${m[first_frame_ms]} |")
  eval "cpu_$key=${m[cpu_s]} rss_$key=${m[peak_rss_kb]} frames_$key=${m[frames_per_s]}"
  unset m
done

{
  echo "# Idle overhead, $seconds s side by side, one Xvfb each, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  echo "| program | CPU s | CPU % | peak RSS MB | wake-ups/s | frames/s | first frame ms |"
  echo "|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "CPU is the run time of all threads while nothing changed (schedstat); wake-ups are"
  echo "context switches; frames are damage reports on the program's windows; the first frame is"
  echo "timed from fork to the first damage. Ratios within this run:"
  echo
  awk -v p="$cpu_pulsegrid" -v x="$cpu_xload" -v c="$cpu_conky" -v f="$cpu_floor" -v g="$cpu_grid" -v o="$cpu_own" -v m="$cpu_mem" \
      -v r="$rss_pulsegrid" -v fr="$frames_pulsegrid" 'BEGIN {
    printf "- pulsegrid / floor with the gauge'"'"'s own wake-ups CPU: %.2f (goal: at most 1.15; 1 means a tick costs no more than being woken)\n", (o > 0 ? p / o : 0)
    printf "- pulsegrid / floor on its own 64 Hz grid CPU: %.2f (the same goal, counting the worker'"'"'s round trips as work)\n", (g > 0 ? p / g : 0)
    printf "- pulsegrid / floor every 10 ms CPU: %.2f (goal: below 1)\n", (f > 0 ? p / f : 0)
    printf "- floor on the grid / floor every 10 ms CPU: %.2f\n", (f > 0 ? g / f : 0)
    printf "- floor with the gauge'"'"'s own wake-ups / floor on the grid CPU: %.2f\n", (g > 0 ? o / g : 0)
    printf "- pulsegrid / floor with the gauge'"'"'s own wake-ups and its memory reads CPU: %.2f (what the gauge adds to the least its ticks must do)\n", (m > 0 ? p / m : 0)
    printf "- pulsegrid / xload CPU: %.1f\n", (x > 0 ? p / x : 0)
    printf "- pulsegrid / conky CPU: %.2f\n", (c > 0 ? p / c : 0)
    printf "- peak RSS %.2f MB (goal: under 4 MB): %s\n", r / 1024, (r < 4 * 1024 ? "met" : "missed")
    printf "- frames per second while idle: %s (goal: 0; a frame only when a figure changes)\n", fr
  }'
} >"$out"
cat "$out"
