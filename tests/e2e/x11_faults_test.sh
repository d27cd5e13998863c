#!/usr/bin/env bash
# What a desktop can put in the gauge's way, each met without a hang and with every failure
# said: a named pipe or a socket where the settings file goes (the gauge starts, closes and
# leaves a regular file there); a server without RANDR; a server that stops answering (SIGSTOP)
# while the gauge is told to end: it saves the place it last heard of within a few seconds; a
# server of depth 8 (a colour map): the gauge is drawn in the nearest colours it can take.
#   x11_faults_test.sh <program> <work dir>
set -euo pipefail
program=$(realpath "$1")
work=$2
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
end_both_on_exit
export XDG_CONFIG_HOME=$work/config
settings=$XDG_CONFIG_HOME/pulsegrid/registry.reg

# Starts the gauge, waits for its window, ends it with SIGTERM and expects it gone with
# status 0 within the deadline, its place saved where it opened; sets $window and $log.
start_and_end() {  # round
  log=$work/$1.log
  "$program" 2>"$log" &
  gauge=$!
  window=$(find_window)
  local x y
  read -r x y _ <<<"$(window_geometry "$window")"
  kill -TERM "$gauge"
  expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
  [[ -f $settings && ! -L $settings ]] || fail "$1: no regular settings file after the save"
}

start_xvfb
for kind in pipe socket; do
  rm -rf "$XDG_CONFIG_HOME"
  mkdir -p "$(dirname "$settings")"
  if [[ $kind == pipe ]]; then
    mkfifo "$settings"
  else
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$settings"
  fi
  start_and_end "$kind"
  [[ ! -s $log ]] || fail "$kind: on standard error: $(head -c 500 "$log")"
done
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true

# Without RANDR the monitors come from the root window; the sanitized program ends cleanly.
start_xvfb -extension RANDR
start_and_end no-randr
[[ ! -s $log ]] || fail "no RANDR: on standard error: $(head -c 500 "$log")"

# The server stops answering; the end signal still saves the dragged place, in bounded time.
rm -rf "$XDG_CONFIG_HOME"
log=$work/frozen.log
"$program" 2>"$log" &
gauge=$!
window=$(find_window)
read -r x y _ <<<"$(window_geometry "$window")"
drag_by "$window" $(( x + 60 )) $(( y + 10 )) -40 30
read -r x y _ <<<"$(window_geometry "$window")"
kill -STOP "$xvfb"
started=$SECONDS
kill -TERM "$gauge"
gone() { ! kill -0 "$gauge" 2>/dev/null; }
poll 20 gone || { kill -CONT "$xvfb"; fail "frozen server: still running $(( SECONDS - started )) s after SIGTERM"; }
kill -CONT "$xvfb"
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
[[ ! -s $log ]] || fail "frozen server: on standard error: $(head -c 500 "$log")"

# Depth 8: the pixels index a colour map. The gauge is drawn with colours from it, not black.
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
start_private_xvfb "$PWD" 1024x768x8
xdpyinfo | grep -q 'class:    PseudoColor' || fail "depth 8: the server's visual is not PseudoColor"
rm -rf "$XDG_CONFIG_HOME"
log=$work/depth8.log
"$program" 2>"$log" &
gauge=$!
window=$(find_window)
read -r x y w h <<<"$(window_geometry "$window")"
drawn() {
  import -window root depth8.png 2>/dev/null || return 1
  # The title strip's yellow, and the picture's many colours.
  [[ $(convert depth8.png -format '%[pixel:p{'$(( x + 100 ))','$(( y + 5 ))'}]' info:) =~ srgb\(([0-9]+),([0-9]+),([0-9]+)\) ]] &&
    (( BASH_REMATCH[1] > 150 && BASH_REMATCH[2] > 150 && BASH_REMATCH[3] < 100 )) &&
    (( $(convert depth8.png -crop "${w}x${h}+$x+$y" -unique-colors txt:- | wc -l) > 8 ))
}
poll 30 drawn || fail "depth 8: the window is not drawn in its colours (see depth8.png)"
kill -TERM "$gauge"
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
[[ ! -s $log ]] || fail "depth 8: on standard error: $(head -c 500 "$log")"

echo "ok: a pipe and a socket at the settings path neither stop the start nor the close and" \
     "are replaced by the saved file; no RANDR ends cleanly; a stopped server does not hold the" \
     "end: the dragged place is saved; depth 8 is drawn in the colours of its colour map"
