#!/usr/bin/env bash
# Idle overhead of the gauge beside its design floor, the gauges people already run and bare
# loops that only wake. The design floor is the least the gauge's design lets it cost: a loop
# woken as the gauge must be (the 64 Hz grid its timers keep to, watching the X connection,
# a wake-up descriptor and the stop signals, and the processor gauge's 200 ms round trip
# between worker and loop) that reads /proc/meminfo on every grid tick, as the memory gauge
# must. Measured from outside by frameprobe. All nine run at the same time, each on an Xvfb
# of its own, so that whatever else the machine does weighs on all of them alike and the
# ratios hold even where the absolute figures do not; the set runs RUNS times, and each
# program's ratio to the design floor is the median of the ratios of the single runs. Writes a
# Markdown report to OUT and prints it.
#   bench/run.sh BUILD_DIR OUT [SECONDS] [RUNS]
set -euo pipefail
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
out=$(realpath -m "$2")
seconds=${3:-30}
runs=${4:-5}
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

# A session bus of the bench's own where assistive technology is off, as on most desktops: the
# gauge asks it once and then only listens, which must cost it nothing while it runs.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
mkdir -m 700 -p "$work/run"
source "$here/../tests/e2e/session_bus.sh"
start_session_bus "$work/run" || exit 1
servers+=("$session_bus")
session=$session_address
XDG_RUNTIME_DIR=$work/run DBUS_SESSION_BUS_ADDRESS=$session /usr/libexec/at-spi-bus-launcher >launcher.log 2>&1 &
servers+=($!)
launched() {
  DBUS_SESSION_BUS_ADDRESS=$session dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:false >/dev/null 2>&1
}
for _ in $(seq 400); do launched && break; sleep 0.05; done
launched || { cat launcher.log >&2; echo "the bench's accessibility bus did not start" >&2; exit 1; }

names=(pulsegrid "pulsegrid beside a session bus where assistive technology is off"
       "design floor: the gauge's own wake-ups and a read of /proc/meminfo every grid tick"
       "the design floor waiting on an epoll set, as the gauge's loop does"
       "floor: the gauge's own wake-ups (64 Hz grid, 200 ms worker round trip), no reads"
       "floor: a bare loop woken on a 64 Hz grid" "floor: a bare loop woken every 10 ms"
       "xload -update 1" "conky, bars every 0.2 s")
keys=(pulsegrid bus mem epoll own grid floor xload conky)
commands=("$build/platform/x11/pulsegrid" "env DBUS_SESSION_BUS_ADDRESS=$session $build/platform/x11/pulsegrid"
          "$build/bench/tickfloor gauge meminfo" "$build/bench/tickfloor gauge meminfo epoll" "$build/bench/tickfloor gauge"
          "$build/bench/tickfloor grid" "$build/bench/tickfloor 10" "xload -update 1"
          "conky -c $work/conky.conf")

# One server per program for the whole set of runs. Each takes the first display free and
# says which; it never resets, which would drop a program connecting just as xdpyinfo leaves.
displays=()
for key in "${keys[@]}"; do
  : >"xvfb-$key.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"xvfb-$key.display" >"xvfb-$key.log" 2>&1 &
  servers+=($!)
  for _ in $(seq 400); do [[ -s "xvfb-$key.display" ]] && break; sleep 0.05; done
  display=:$(head -n 1 "xvfb-$key.display")
  for _ in $(seq 200); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  displays+=("$display")
done

# One line per program and run: run key cpu_s measured_s peak_rss_kb wakeups_per_s frames_per_s first_frame_ms
# busy_source; and one line per run of what one read of each /proc file costs.
: >runs.txt
: >reads.txt
loads=()
for run in $(seq "$runs"); do
  echo "run $run of $runs: measuring for $seconds s, side by side ..." >&2
  loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
  probes=()
  for i in "${!keys[@]}"; do
    # shellcheck disable=SC2086  # the command's words
    DISPLAY=${displays[$i]} "$build/bench/frameprobe" 2 "$seconds" ${commands[$i]} >"${keys[$i]}.out" 2>"${keys[$i]}.log" &
    probes+=($!)
  done
  for i in "${!probes[@]}"; do
    wait "${probes[$i]}" || { cat "${keys[$i]}.log" >&2; echo "${names[$i]}: the probe failed" >&2; exit 1; }
  done
  probes=()
  for key in "${keys[@]}"; do
    declare -A m=()
    while IFS="=" read -r field value; do m[$field]=$value; done <"$key.out"
    echo "$run $key ${m[cpu_s]} ${m[measured_s]} ${m[peak_rss_kb]} ${m[wakeups_per_s]} ${m[frames_per_s]} ${m[first_frame_ms]} ${m[busy_source]// /_}" >>runs.txt
    unset m
  done
  # Right after the run, while the machine is as busy as it was.
  declare -A r=()
  while IFS="=" read -r field value; do r[$field]=$value; done < <("$build/bench/readcost" 2000)
  echo "$run ${r[meminfo_us]} ${r[procstat_us]} ${r[cpustat_us]} ${r[processors]}" >>reads.txt
  unset r
done

# The gauge once more, alone, used as a person uses it: the menu opened and "Top Most" chosen,
# the tooltip shown (the day made Christmas Eve by the end-to-end tests' shim), then closed.
# Its peak RSS over all of that.
used_rss=
shim=$build/tests/e2e/libend_shim.so
if [[ -e $shim ]] && command -v xdotool >/dev/null; then
  : >xvfb-used.display
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>xvfb-used.display >xvfb-used.log 2>&1 &
  servers+=($!)
  for _ in $(seq 400); do [[ -s xvfb-used.display ]] && break; sleep 0.05; done
  used_display=:$(head -n 1 xvfb-used.display)
  for _ in $(seq 200); do DISPLAY=$used_display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  DISPLAY=$used_display LD_PRELOAD=$shim PG_SHIM_XMAS_EVE=1 "$build/platform/x11/pulsegrid" 2>used.log &
  used=$!
  probes+=("$used")
  window=
  for _ in $(seq 400); do
    window=$(DISPLAY=$used_display xdotool search --name '^PULSEGRID$' 2>/dev/null | head -n 1 || true)
    [[ -n $window ]] && break
    sleep 0.05
  done
  if [[ -n $window ]]; then
    eval "$(DISPLAY=$used_display xdotool getwindowgeometry --shell "$window")"
    # The menu at the body, its one item chosen; then the pointer over the tree.
    DISPLAY=$used_display xdotool mousemove $(( X + 100 )) $(( Y + 60 )) click 3
    sleep 1
    DISPLAY=$used_display xdotool mousemove $(( X + 130 )) $(( Y + 70 )) click 1
    sleep 1
    DISPLAY=$used_display xdotool mousemove $(( X + 150 )) $(( Y + 60 )) mousemove $(( X + 258 )) $(( Y + 95 ))
    sleep 2
    used_rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$used/status")
    fonts=$(grep -cE 'libXft|libfontconfig|libfreetype' "/proc/$used/maps" || true)
  fi
  kill "$used" 2>/dev/null || true
  wait "$used" 2>/dev/null || true
fi

{
  echo "# Idle overhead, $runs runs of $seconds s side by side, one Xvfb each, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores"
  echo
  echo "Load (1, 5, 15 min) at the start of each run: $(printf '%s; ' "${loads[@]}" | sed 's/; $//')."
  echo
  echo "| program | CPU % median | CPU % spread | / design floor, median of the runs | / design floor, spread | peak RSS MB, highest | wake-ups/s, median | frames/s, median (highest) | first frame ms, median |"
  echo "|---|---|---|---|---|---|---|---|---|"
  for i in "${!keys[@]}"; do
    awk -v key="${keys[$i]}" -v name="${names[$i]}" -v floor=mem '
      function median(a, n,   i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
      }
      function low(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] < m) m = a[i]; return m }
      function high(a, n,   i, m) { m = a[1]; for (i = 2; i <= n; i++) if (a[i] > m) m = a[i]; return m }
      { pct = 100 * $3 / $4 }
      $2 == floor { base[$1] = pct }
      $2 == key { n++; run[n] = $1; cpu[n] = pct; rss[n] = $5; wake[n] = $6; frames[n] = $7; first[n] = $8 }
      END {
        for (i = 1; i <= n; i++) ratio[i] = base[run[i]] > 0 ? cpu[i] / base[run[i]] : 0
        printf "| %s | %.3f | %.3f-%.3f | %.2f | %.2f-%.2f | %.2f | %.1f | %.3f (%.3f) | %.1f |\n",
               name, median(cpu, n), low(cpu, n), high(cpu, n), median(ratio, n), low(ratio, n), high(ratio, n),
               high(rss, n) / 1024, median(wake, n), median(frames, n), high(frames, n), median(first, n)
      }' runs.txt
  done
  echo
  echo "CPU is the run time of all threads over each run (schedstat); wake-ups are context"
  echo "switches; frames are damage reports on the program's windows; the first frame is timed"
  echo "from fork to the first damage. The spread is the lowest and highest of the runs."
  echo
  awk -v runs="$runs" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { cpu[$1, $2] = 100 * $3 / $4; first[$1, $2] = $8; if ($2 == "pulsegrid") { rss = rss > $5 ? rss : $5; frames = frames > $7 ? frames : $7; source[$1] = $9 } }
    $2 == "pulsegrid" { alone[++na] = $6 }
    $2 == "bus" { beside[++nb] = $6; busrss = busrss > $5 ? busrss : $5; busratio[nb] = 100 * $3 / $4 }
    $2 == "mem" { floorcpu[$1] = 100 * $3 / $4 }
    $2 == "epoll" { epollcpu[$1] = 100 * $3 / $4 }
    END {
      for (r = 1; r <= nb; r++) busratio[r] = floorcpu[r] > 0 ? busratio[r] / floorcpu[r] : 0
      printf "pulsegrid / design floor, run by run:"
      for (r = 1; r <= runs; r++) { ratio[r] = cpu[r, "pulsegrid"] / cpu[r, "mem"]; printf " %.2f", ratio[r] }
      for (i = 2; i <= runs; i++) for (j = i; j > 1 && ratio[j - 1] > ratio[j]; j--) { t = ratio[j]; ratio[j] = ratio[j - 1]; ratio[j - 1] = t }
      m = runs % 2 ? ratio[(runs + 1) / 2] : (ratio[runs / 2] + ratio[runs / 2 + 1]) / 2
      printf "\n\n- pulsegrid / design floor, median of the runs: %.2f (goal: at most 1.08): %s\n", m, (m <= 1.08 ? "met" : "missed")
      for (r = 1; r <= runs; r++) er[r] = epollcpu[r] > 0 ? cpu[r, "pulsegrid"] / epollcpu[r] : 0
      printf "- pulsegrid / the design floor waiting on epoll as the gauge does, median of the runs: %.2f\n", median(er, runs)
      printf "- first frame / the design floor'"'"'s, run by run:"
      for (r = 1; r <= runs; r++) { fr[r] = first[r, "mem"] > 0 ? first[r, "pulsegrid"] / first[r, "mem"] : 0; printf " %.2f", fr[r] }
      fm = median(fr, runs)
      printf "; median %.2f (goal: at most 1.3): %s\n", fm, (fm <= 1.3 ? "met" : "missed")
      printf "- the busy share read from, run by run:"
      for (r = 1; r <= runs; r++) { s = source[r]; gsub(/_/, " ", s); printf " %s%s", s, (r < runs ? ";" : "\n") }
      printf "- peak RSS, highest of the runs: %.2f MB (goal: under 4 MB): %s\n", rss / 1024, (rss < 4 * 1024 ? "met" : "missed")
      wa = median(alone, na); wb = median(beside, nb)
      printf "- beside a session bus with assistive technology off: %.1f wake-ups/s (%.1f without a bus): %s;\n", wb, wa,
             (wb <= wa + 0.5 ? "none added" : "more")
      printf "  peak RSS %.2f MB: %s; / design floor, median of the runs: %.2f\n", busrss / 1024,
             (busrss < 4 * 1024 ? "under 4 MB" : "over 4 MB"), median(busratio, nb)
      printf "- frames per second, highest of the runs: %.3f (a frame only when a figure changes; the load of\n", frames
      printf "  this bench itself moves the CPU bar now and then; alone on a quiet machine the gauge draws none)\n"
      printf "- The faster floor (10 ms) and the peers that sample less often (xload every second, conky\n"
      printf "  every 0.2 s) are shown for scale only: they are no yardstick for a gauge whose memory\n"
      printf "  timer asks for a tick every millisecond.\n"
    }' runs.txt
  awk '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    { n++; mem[n] = $2; stat[n] = $3; cg[n] = $4; cpus = $5
      printf "%s run %d: /proc/meminfo %.2f µs, /proc/stat %.2f µs (%.2f of a meminfo read), cgroup cpu.stat %s\n",
             (n == 1 ? "- one read of each, right after each run," : " "), $1, $2, $3, $3 / $2,
             ($4 > 0 ? sprintf("%.2f µs (%.2f)", $4, $4 / $2) : "none") }
    END { if (n) printf "  medians with %d processors: /proc/meminfo %.2f µs, /proc/stat %.2f µs, cpu.stat %.2f µs\n",
                        cpus, median(mem, n), median(stat, n), median(cg, n) }' reads.txt
  if [[ -n $used_rss ]]; then
    printf -- "- used as a person uses it (the menu opened and Top Most chosen, the tooltip shown): peak RSS %.2f MB (goal: under 4 MB): %s; font libraries mapped after: %s\n" \
      "$(awk -v k="$used_rss" 'BEGIN { print k / 1024 }')" "$( (( used_rss < 4096 )) && echo met || echo missed)" "${fonts:-?}"
  fi
} >"$out"
cat "$out"
