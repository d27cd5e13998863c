# A private Xvfb for one end-to-end test, shared by the X11 and the Wine tests.

source "$(dirname "${BASH_SOURCE[0]}")/poll.sh"

# Starts Xvfb with one screen of the given size, its files (xvfb.display, xvfb.log) in dir;
# sets $xvfb and exports DISPLAY; calls the test's fail when the server does not come up.
# The server picks the first free display itself (-displayfd) as it takes it: a number picked
# beforehand may be taken by a test running beside this one, whose server would then answer
# for ours. -noreset: otherwise the server starts afresh whenever its last client leaves (the
# xdpyinfo that saw it come up), and drops a client that connects while it does so; on a busy
# machine that is the gauge, which then cannot open the display. Further arguments go to Xvfb.
start_private_xvfb() {  # dir WxHxDEPTH [Xvfb arguments]
  local dir=$1 number
  : >"$dir/xvfb.display"
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp -noreset "${@:3}" 3>"$dir/xvfb.display" >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  announced() { [[ -s "$dir/xvfb.display" ]] || ! kill -0 "$xvfb" 2>/dev/null; }
  poll 60 announced || true
  number=$(head -n 1 "$dir/xvfb.display")
  [[ $number =~ ^[0-9]+$ ]] || fail "Xvfb did not start: $(tail -c 300 "$dir/xvfb.log")"
  export DISPLAY=:$number
  answers() { xdpyinfo >/dev/null 2>&1; }
  poll 30 answers || fail "Xvfb on $DISPLAY does not answer"
}
