# Shared by the X11 end-to-end tests: a private Xvfb, and finding the gauge's window.

source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

# The gauge's standard error, checked at the end of every test: an X error that no trap
# expected, or a sanitizer's finding, is a bug.
gauge_log=$PWD/gauge.err
: >"$gauge_log"
fail() {
  echo "FAIL: $*" >&2
  [[ -s "$gauge_log" ]] && { echo "--- the gauge's standard error:" >&2; cat "$gauge_log" >&2; }
  exit 1
}

# Ends the gauge and the server however the test ends; $gauge is cleared where a test has
# already seen the gauge end. Each kill may fail (the gauge that could not start is gone
# already) without ending the clean-up: under set -e a failed last command of an && list
# would, and the server would outlive the test.
end_both_on_exit() {
  gauge=
  cleanup() {
    for pid in "$gauge" "${xvfb:-}"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
  }
  trap cleanup EXIT
}

# Starts the program under test in the background; sets $gauge.
start_gauge() {
  "$program" 2>>"$gauge_log" &
  gauge=$!
}

check_gauge_log() {
  if grep -qE 'X error|Sanitizer|runtime error' "$gauge_log"; then fail "the gauge reported errors"; fi
}

# Menus and hints draw their ASCII texts with the gauge's own font: showing one must leave no
# font library mapped for the rest of the run.
no_font_library() {  # pid what
  if grep -E 'libXft|libfontconfig|libfreetype' "/proc/$1/maps" >/dev/null; then
    fail "$2 left font libraries mapped: $(grep -oE '[^/]*(libXft|libfontconfig|libfreetype)[^ ]*' "/proc/$1/maps" | sort -u | tr '\n' ' ')"
  fi
}

# Starts the test's own Xvfb, 1280 x 1024, in the working directory; see xvfb.sh. The
# arguments go to Xvfb.
start_xvfb() {  # [Xvfb arguments]
  start_private_xvfb "$PWD" 1280x1024x24 "$@"
}

# Prints the id of the window titled PULSEGRID once it is there.
find_window() {
  local window end=$(( SECONDS + 30 ))
  while (( SECONDS < end )); do
    window=$(xdotool search --name '^PULSEGRID$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && { echo "$window"; return 0; }
    sleep 0.05
  done
  # Say what the server was doing, for a start that went wrong on a busy machine.
  local server="Xvfb on $DISPLAY answers"
  xdpyinfo >/dev/null 2>&1 || server="Xvfb on $DISPLAY does not answer"
  fail "no window titled PULSEGRID ($server; xvfb.log: $(tail -c 300 xvfb.log 2>/dev/null))"
}

# Whether a window is mapped and shown: IsViewable, IsUnMapped or IsUnviewable.
map_state() { xwininfo -id "$1" | awk '/Map State:/ {print $3}'; }
is_viewable() { [[ $(map_state "$1") == IsViewable ]]; }

# Prints "x y width height" of a window on the screen.
window_geometry() {  # window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                           /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}


# Drags a window by dx, dy from the screen point px, py and checks that it ends where the
# pointer is released. A window manager takes the move over a moment after the press and
# misses any motion before that, so the pointer keeps nudging at the target until the window
# has followed. Given the program's pid, the program is stopped until the pointer has
# reached the target: it sees the press late, as on a busy machine.
drag_by() {  # window px py dx dy [pid]
  local window=$1 px=$2 py=$3 dx=$4 dy=$5 late=${6:-} x0 y0 x y
  read -r x0 y0 _ <<<"$(window_geometry "$window")"
  local tx=$(( px + dx )) ty=$(( py + dy )) want="$(( x0 + dx )),$(( y0 + dy ))" end=$(( SECONDS + 30 ))
  [[ -z "$late" ]] || kill -STOP "$late"
  xdotool mousemove "$px" "$py" mousedown 1
  [[ -z "$late" ]] || { xdotool mousemove "$tx" "$ty"; kill -CONT "$late"; }
  while (( SECONDS < end )); do
    xdotool mousemove $(( tx - 1 )) "$ty" mousemove "$tx" "$ty"
    read -r x y _ <<<"$(window_geometry "$window")"
    [[ "$x,$y" == "$want" ]] && break
    sleep 0.05
  done
  xdotool mouseup 1
  [[ "$x,$y" == "$want" ]] || fail "dragged from $x0,$y0 by $dx,$dy: at $x,$y"
  # Released: the pointer goes on alone. The release is handled before this motion.
  xdotool mousemove $(( tx + 40 )) $(( ty + 40 ))
  sleep 0.3
  read -r x y _ <<<"$(window_geometry "$window")"
  [[ "$x,$y" == "$want" ]] || fail "still following the pointer after the release: at $x,$y"
}

# Whether the window's place in the saved registry file is left, top.
saved_place_is() {  # registry file, left, top
  grep -qi '"l"=dword:0*'"$(printf '%x' "$2")" "$1" && grep -qi '"t"=dword:0*'"$(printf '%x' "$3")" "$1"
}

# After a close: the program ends within the deadline with code 0. Clears $gauge so that the
# test's clean-up leaves it alone.
expect_ended() {  # pid
  local pid=$1 code
  gone() { ! kill -0 "$pid" 2>/dev/null; }
  poll 30 gone || fail "still running after the close"
  set +e
  wait "$pid"
  code=$?
  set -e
  gauge=
  [[ $code -eq 0 ]] || fail "exit code $code"
}

# The same, having saved left, top.
expect_closed_and_saved() {  # pid, registry file, left, top
  expect_ended "$1"
  saved_place_is "$2" "$3" "$4" || fail "place $3,$4 not saved"
  check_gauge_log
}
