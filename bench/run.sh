#!/usr/bin/env bash
# Idle overhead of the gauge beside the gauges people already run, all under one Xvfb and
# measured from outside by frameprobe. Writes a Markdown table to OUT and prints it.
#   bench/run.sh BUILD_DIR OUT [SECONDS]
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
seconds=${3:-30}
work=$build/bench/work
rm -rf "$work"
mkdir -p "$work"
cd "$work"

display=:$(( 100 + $$ % 100 ))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >xvfb.log 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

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

probe=$build/bench/frameprobe
rows=()
measure() {  # name key command...
  local name=$1 key=$2; shift 2
  echo "measuring $name for $seconds s ..." >&2
  local result
  result=$("$probe" 2 "$seconds" "$@" 2>"$key.log") || { cat "$key.log" >&2; echo "$name: the probe failed" >&2; exit 1; }
  local -A m
  while IFS="=" read -r field value; do m[$field]=$value; done <<<"$result"
  local cpu_pct
  cpu_pct=$(awk -v c="${m[cpu_s]}" -v s="${m[measured_s]}" 'BEGIN { printf "%.3f", 100 * c / s }')
  rows+=("| $name | ${m[cpu_s]} | $cpu_pct | $(awk -v k="${m[peak_rss_kb]}" 'BEGIN { printf "%.2f", k / 1024 }') | ${m[wakeups_per_s]} | ${m[frames_per_s]} | ${m[first_frame_ms]} |")
  eval "cpu_$key=${m[cpu_s]} rss_$key=${m[peak_rss_kb]} frames_$key=${m[frames_per_s]}"
}

measure "pulsegrid" pulsegrid "$build/platform/x11/pulsegrid"
measure "xload -update 1" xload xload -update 1
measure "conky, bars every 0.2 s" conky conky -c "$work/conky.conf"
measure "floor: a bare loop woken every 10 ms" floor "$build/bench/tickfloor"

{
  echo "# Idle overhead, $seconds s each, one Xvfb, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo
  echo "| program | CPU s | CPU % | peak RSS MB | wake-ups/s | frames/s | first frame ms |"
  echo "|---|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "CPU is the run time of all threads while nothing changed (schedstat); wake-ups are"
  echo "context switches; frames are damage reports on the program's windows; the first frame is"
  echo "timed from fork to the first damage. Ratios within this run:"
  echo
  awk -v p="$cpu_pulsegrid" -v x="$cpu_xload" -v f="$cpu_floor" -v r="$rss_pulsegrid" -v fr="$frames_pulsegrid" 'BEGIN {
    printf "- pulsegrid / xload CPU: %.1f (goal: at most 1)\n", (x > 0 ? p / x : 0)
    printf "- pulsegrid / floor CPU: %.2f (1 means a tick costs no more than being woken)\n", (f > 0 ? p / f : 0)
    printf "- pulsegrid above the floor / xload CPU: %.2f\n", (x > 0 ? (p - f) / x : 0)
    printf "- peak RSS %.2f MB (goal: under 5 MB): %s\n", r / 1024, (r < 5 * 1024 ? "met" : "missed")
    printf "- frames per second while idle: %s (a frame only when a figure changes)\n", fr
  }'
} >"$out"
cat "$out"
