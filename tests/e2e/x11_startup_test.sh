#!/usr/bin/env bash
# Start-up asks the server each thing once and loads no library it can do without: the
# monitors once (the form asks for them four times while it is made), and the first picture
# goes up once, not again for the window's first Expose: on a bare server straight onto the
# window once it is mapped, under a window manager (openbox) before the map, as the window's
# background.
#   x11_startup_test.sh <program> <work dir> <wm_delete> [bare|openbox]
set -euo pipefail
program=$(realpath "$1")
work=$2
wm_delete=$(realpath "$3")
mode=${4:-bare}
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
end_both_on_exit
export XDG_CONFIG_HOME=$work/config
rm -rf "$XDG_CONFIG_HOME"
start_xvfb
if [[ $mode == openbox ]]; then
  command -v openbox >/dev/null || fail "openbox is not installed"
  openbox --sm-disable >openbox.log 2>&1 &
  wm=$!
  trap 'kill "$wm" 2>/dev/null || true; cleanup' EXIT
  managed() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  poll 30 managed || fail "openbox did not take the screen"
fi
randr=$(xdpyinfo -queryExtensions | sed -n 's/^ *RANDR *(opcode: \([0-9]*\).*/\1/p')
[[ -n $randr ]] || fail "the server has no RANDR"

# Every write to the server, byte by byte, until the first picture is up.
# (The leak check cannot run under a tracer.)
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -f -e trace=writev -xx -s 1000000 -o writes.txt "$program" 2>>"$gauge_log" &
tracer=$!
window=$(find_window)
gauge=$(xdotool getwindowpid "$window")
shown() { xwininfo -id "$window" | grep -q IsViewable; }
poll 30 shown || fail "the window never showed"
# The XCB connection is Xlib's own, read where Xlib keeps it: the library that would otherwise
# be opened for it stays out.
! grep -q 'libX11-xcb' "/proc/$gauge/maps" || fail "libX11-xcb was loaded: Xlib's XCB connection was not found"
picture_up() { grep -q "iov_len=$(( 274 * 112 * 4 ))" writes.txt; }
poll 30 picture_up || fail "no picture of the whole window went up"
# The window's close mark's message: the gauge saves and ends, and the trace with it.
"$wm_delete" "$window"
wait "$tracer" || true
gauge=

# Requests share writes (XCB's go out together): the stream is taken apart request by request.
counts=$("$(dirname "$(realpath "$0")")/x11_requests.py" writes.txt "$randr" 274 112) || fail "the trace could not be read"
read -r monitors pictures <<<"$counts"
(( pictures == 1 )) || fail "the whole window's picture went up $pictures times, not once"
(( monitors == 1 )) || fail "the monitors were asked $monitors times, not once"
check_gauge_log
echo "PASS ($mode): the first picture sent once, the monitors asked once"
