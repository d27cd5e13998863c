#!/usr/bin/env bash
# Starts the gauge; with no X display, inside an Xvfb of its own, with a screenshot every two
# seconds. Ctrl-C ends the gauge (and that Xvfb) and counts as a normal end: status 0.
#   run.sh <program> [<screenshot.png>]
set -euo pipefail
program=${1:?program}
shot=${2:-build/screenshot.png}

# Ctrl-C is meant for the gauge, not for make, which started this script and would report the
# interrupt as a failure: the rest runs as a job of its own in the terminal's foreground, and
# only that job sees the interrupt. Bash hands the terminal to a job through standard error:
# with that sent elsewhere (`make run 2>&1 | tee log`) the job would stay in the background,
# deaf to Ctrl-C, and outlive make, so then everything takes the interrupt together.
if [[ -z ${PULSEGRID_RUN_JOB:-} && -t 0 && -t 2 ]]; then
  set -m
  status=0
  PULSEGRID_RUN_JOB=1 "$0" "$@" || status=$?
  exit "$status"
fi

gauge=
xvfb=
work=
cleanup() {
  # The gauge goes first, so that it never sees its display vanish under it. It saves its
  # place as it ends; a save it cannot make leaves it waiting on an error box that nobody sees
  # under Xvfb, so after ten seconds it is stopped outright.
  if [[ -n $gauge ]]; then
    kill "$gauge" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$gauge" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$gauge" 2>/dev/null || true
    wait "$gauge" 2>/dev/null || true
  fi
  if [[ -n $xvfb ]]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  [[ -z $work ]] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 0' INT TERM HUP

if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then
  "$program" &
  gauge=$!
  status=0
  wait "$gauge" || status=$?
  gauge=
  exit "$status"
fi

# The server picks a free display itself and writes its number to the pipe once it accepts
# connections; a display that another server holds is never one of them. It runs in a session
# of its own so that Ctrl-C reaches it only through cleanup, after the gauge.
work=$(mktemp -d "${TMPDIR:-/tmp}/pulsegrid-run.XXXXXX")
mkfifo "$work/display"
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
number=
# Ends at the number, or when the server exits without one (end of file on the pipe).
read -r -t 60 number <"$work/display" || true
if [[ ! $number =~ ^[0-9]+$ ]]; then
  echo "run.sh: Xvfb did not start, so the gauge was not started:" >&2
  tail -n 5 "$work/xvfb.log" >&2 || true
  exit 1
fi
export DISPLAY=:$number

"$program" &
gauge=$!
echo "No X display: the gauge runs under its own Xvfb on $DISPLAY."
echo "A screenshot is written to $shot every two seconds. Press Ctrl-C to stop."
while kill -0 "$gauge" 2>/dev/null; do
  import -window root "$shot.tmp.png" 2>/dev/null && mv "$shot.tmp.png" "$shot"
  sleep 2 &
  wait $! || true
done
status=0
wait "$gauge" || status=$?
gauge=
exit "$status"
