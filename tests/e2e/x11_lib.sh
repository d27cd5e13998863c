# Shared by the X11 end-to-end tests: a private Xvfb, and finding the gauge's window.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a display picked from the given offset and exports DISPLAY; sets $xvfb.
start_xvfb() {  # offset
  local display=:$(( 100 + ($$ + $1) % 100 ))
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >xvfb.log 2>&1 &
  xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.05; done
  fail "Xvfb did not start on $display"
}

# Prints the id of the window titled PULSEGRID once it is there.
find_window() {
  local window
  for _ in $(seq 100); do
    window=$(xdotool search --name '^PULSEGRID$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && { echo "$window"; return 0; }
    sleep 0.05
  done
  fail "no window titled PULSEGRID"
}

# Prints "x y width height" of a window on the screen.
window_geometry() {  # window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
                           /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
