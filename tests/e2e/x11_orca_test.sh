#!/usr/bin/env bash
# The gauge with the screen reader people use: Orca, speaking through speech-dispatcher and
# espeak-ng, in a private session (session bus, at-spi2-core's bus launcher and registry,
# openbox) under the test's own Xvfb. What Orca says is read from its debug file: written to a
# file it comes in blocks, so Orca writes it to a pseudo-terminal, line by line, and the test
# waits for each thing to be said. A small GTK window goes through the same steps first: when
# it is not heard, the session does not speak, and the failure says so.
#
# Orca is started, then the gauge, which is activated: Orca names the window and says the
# focused bar with its value, and Where Am I says it again; Tab goes to "Memory in use" and Orca
# says its value, and Where Am I again; flat review reads the bars and the total; memory taken
# and freed by a helper moves the bar, and Orca tells of the new value by itself; another window
# is activated and then the gauge again, which Orca speaks again; Enter on "Close" ends the
# gauge with 0, its place saved.
#   x11_orca_test.sh <program> <work dir> <memory_follow>
set -euo pipefail
program=$(realpath "$1")
work=$2
follow=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
rm -rf "$work"
mkdir -p "$work"
cd "$work"

source "$here/x11_lib.sh"

for tool in orca speech-dispatcher espeak-ng openbox /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# Nothing of the user's: Orca's and speech-dispatcher's settings, runtime files, the sound
# device and GSettings all stay in the work directory.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export HOME=$work GSETTINGS_BACKEND=memory
unset AT_SPI_BUS_ADDRESS NO_AT_BRIDGE SPEECHD_ADDRESS
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
settings=$XDG_CONFIG_HOME/pulsegrid/registry.reg
transcript=$work/orca.debug

# With no sound device speech-dispatcher stops at its first "cancel", and Orca with it:
# ALSA's default device here is the null device.
cat >"$HOME/.asoundrc" <<'ASOUND'
pcm.!default { type null }
ctl.!default { type hw card 0 }
ASOUND
speechd=$XDG_CONFIG_HOME/speech-dispatcher
mkdir -p "$speechd"
cp -r /etc/speech-dispatcher/. "$speechd/"
printf '\nAudioOutputMethod "alsa"\nDefaultModule espeak-ng\n' >>"$speechd/speechd.conf"

session= launcher= wm= speaker= orca= control= other= gauge= tee=
end_all() {
  for pid in "$gauge" "$control" "$other" "$orca" "$tee" "$speaker" "$launcher" "$wm" "$session" "${xvfb:-}"; do
    [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true
  done
}
trap end_all EXIT

# One Orca runs per user: another one's test, or the user's own, is waited for, never replaced.
exec 9>"/tmp/pulsegrid-orca-$(id -u).lock"
flock -w 900 9 || fail "another Orca test held the lock for 15 minutes"
no_other_orca() { ! pgrep -u "$(id -u)" -x orca >/dev/null; }
poll 900 no_other_orca || fail "another Orca of this user ran for 15 minutes"

start_xvfb
source "$here/session_bus.sh"
start_session_bus "$work" || fail "no session bus"
session=$session_bus
export DBUS_SESSION_BUS_ADDRESS=$session_address

openbox --sm-disable >openbox.log 2>&1 &
wm=$!
wm_check() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
poll 60 wm_check || fail "openbox did not take the screen: $(cat openbox.log)"

/usr/libexec/at-spi-bus-launcher >launcher.log 2>&1 &
launcher=$!
owned() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
            string:org.a11y.Bus >/dev/null 2>&1; }
poll 60 owned || fail "at-spi-bus-launcher did not take org.a11y.Bus: $(cat launcher.log)"
a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress |
       tr -d ' ')

# Ours, rather than one Orca would start and leave behind.
mkdir -p "$XDG_RUNTIME_DIR/speech-dispatcher"
speech-dispatcher --run-single --timeout 0 --communication-method unix_socket \
  --socket-path "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" --config-dir "$speechd" \
  --log-dir "$work/speechd-log" >speechd.out 2>&1 &
speaker=$!
listening() { [[ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ]]; }
poll 60 listening || fail "speech-dispatcher did not start: $(tail -c 500 speechd.out)"

: >"$transcript"
/usr/bin/python3 "$here/pty_tee.py" "$work/pty.name" "$transcript" &
tee=$!
named() { [[ -s "$work/pty.name" ]]; }
poll 30 named || fail "no pseudo-terminal for Orca's debug output"
# Orca turns assistive technology on itself as it starts.
/usr/bin/python3 /usr/bin/orca --debug-file="$(cat "$work/pty.name")" >orca.out 2>&1 &
orca=$!

# What Orca has said, one line each, in order; mark remembers how much of it came before a step.
speech() { grep -a 'SPEECH OUTPUT:' "$transcript" | sed -E "s/^.*SPEECH OUTPUT: '(.*)' ?[[{].*$/\1/" || true; }
mark() { mark=$(speech | wc -l); }
said() { speech | tail -n "+$(( mark + 1 ))" | grep -qE "$1"; }
# Waits until Orca has said something matching the extended regular expression since the mark.
hear() {  # regex what
  poll 90 said "$1" || fail "Orca did not say $2 (/$1/); it said: $(speech | tail -n "+$(( mark + 1 ))" | tr '\n' '|')"
}

mark
hear '^Screen reader on\.$' "that it is on"
enabled() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Get \
              string:org.a11y.Status string:IsEnabled 2>/dev/null | grep -q 'boolean true'; }
poll 60 enabled || fail "Orca did not turn assistive technology on: $(tail -c 500 orca.out)"

window_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n 1; }
active_is() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$1" ]]; }
activate() {  # window
  xdotool windowactivate "$1" 2>/dev/null || true
  poll 30 active_is "$1" || fail "openbox did not activate window $1"
}
key() { xdotool key --clearmodifiers "$1"; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# The control, through the same steps: named, its bar said with its value, the change told
# unprompted, Close.
setup_fail() { fail "the session does not speak, so nothing of the gauge is judged: $*"; }
mark
/usr/bin/python3 "$here/orca_control.py" CONTROL 3 >control.log 2>&1 &
control=$!
poll 60 on_a11y_bus "$control" || setup_fail "the GTK control did not join the accessibility bus: $(cat control.log)"
poll 60 window_named CONTROL >/dev/null || setup_fail "no CONTROL window"
activate "$(window_named CONTROL)"
poll 90 said '^CONTROL frame\.$' || setup_fail "no 'CONTROL frame.'"
poll 90 said '^Control load 30 percent\.$' || setup_fail "no 'Control load 30 percent.'"
poll 90 said '^41 percent\.$' || setup_fail "no '41 percent.' told unprompted"
mark
key Tab
poll 90 said '^Close' || setup_fail "no 'Close' on Tab"
key Return
poll 30 ended "$control" || setup_fail "the GTK control did not close"
control=

# The gauge. openbox activates it as it maps it; the gauge tells of that once it has joined
# the accessibility bus, if it was not there yet.
mark
"$program" 2>>"$gauge_log" &
gauge=$!
window=$(find_window)
poll 60 on_a11y_bus "$gauge" || fail "the gauge did not join the accessibility bus"
activate "$window"
hear '^PULSEGRID frame\.$' "the window's name"
hear '^CPU load [0-9]+ percent\.$' "the CPU bar with its value"
mark
key KP_Enter
hear '^CPU load [0-9]+ percent\.$' "the CPU bar with its value on Where Am I"
mark
key Tab
hear '^Memory in use [0-9]+ percent\.$' "the memory bar with its value on Tab"
mark
key KP_Enter
hear '^Memory in use [0-9]+ percent\.$' "the memory bar with its value on Where Am I"
# Flat review: the line at the focus, the memory bar's beside the total, then the CPU bar's
# above it. Orca reads a progress bar there by its role and value, whatever its name.
mark
key KP_Up
hear 'Total memory [0-9]+ [MGT]Bytes' "the total memory in flat review"
hear 'progress bar [0-9]+ percent' "the memory bar in flat review"
mark
key KP_Home
hear 'progress bar [0-9]+ percent' "the CPU bar in flat review"

# Memory taken and freed moves the memory bar; Orca tells of a change by itself once ten seconds
# have passed since it last spoke of the bar.
read -r x y _ <<<"$(window_geometry "$window")"
mark
# Orca does not name the bar it tells of (with two changing, it numbers them), and the CPU bar
# moves too: the bar is the one its log was generating speech for just before.
swing_from=$(stat -c %s "$transcript")
told() {
  tail -c "+$(( swing_from + 1 ))" "$transcript" | awk '
    /generation for \[progress bar \| / { bar = $0; sub(/.*\[progress bar \| /, "", bar); sub(/\].*/, "", bar) }
    /SPEECH OUTPUT: .(Progress bar [0-9]+\. )?[0-9]+ percent\./ { if (bar == "Memory in use") found = 1 }
    END { exit !found }'
}
: >follow.log
swing_end=$(( SECONDS + 120 ))
until told; do
  (( SECONDS < swing_end )) || fail "Orca told of no change of the memory bar in 120 s: $(speech | tail -n "+$(( mark + 1 ))" | tr '\n' '|')"
  set +e
  "$follow" "$x" "$y" >>follow.log 2>&1
  code=$?
  set -e
  [[ $code -ne 77 ]] || fail "this machine cannot show the memory bar move: $(tail -n 3 follow.log)"
done

# Another window, then the gauge again.
mark
/usr/bin/python3 "$here/orca_control.py" OTHER >other.log 2>&1 &
other=$!
poll 60 window_named OTHER >/dev/null || fail "no OTHER window"
activate "$(window_named OTHER)"
hear '^OTHER( frame)?\.?$' "the other window"
mark
activate "$window"
hear '^PULSEGRID( frame)?\.?$' "the gauge's name when it is active again"
hear '^Memory in use [0-9]+ percent\.$' "the focused bar when the gauge is active again"
# From "Memory in use" to "Close", and Enter.
mark
key Tab
hear '^Close' "the Close mark"
key Return
expect_closed_and_saved "$gauge" "$settings" "$x" "$y"
kill "$other" 2>/dev/null || true
other=

# Orca ends on SIGTERM once an event reaches it. Its words came through the pseudo-terminal as
# it said them, so an Orca that will not end on a loaded machine loses none of them: it is
# killed after a minute, and the test is about the gauge, not about Orca's own end.
kill -TERM "$orca"
nudged() { /usr/bin/python3 "$here/orca_nudge.py" >/dev/null 2>&1 || true; ended "$orca"; }
if ! poll 60 nudged; then
  echo "Orca did not end within a minute of SIGTERM; killed"
  kill -KILL "$orca" 2>/dev/null || true
fi
wait "$orca" || true
orca=
mark=0
echo "--- what Orca said:"
speech
echo "ok"
