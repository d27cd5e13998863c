#!/usr/bin/env bash
# scripts/run.sh with no X display: the gauge on an Xvfb of its own, never on a display that
# another server holds; an interrupt ends the gauge and that server with status 0 and nothing
# on the console about a lost connection; a server that does not start stops the script before
# the gauge starts.
#   run_script_test.sh <run.sh> <program> <work dir>
set -euo pipefail
here=$(dirname "$(realpath "$0")")
run=$(realpath "$1")
program=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
source "$here/x11_lib.sh"

# Nothing of the user's: the gauge saves its place here.
export HOME=$work XDG_CONFIG_HOME=$work/config
unset DISPLAY

foreign= runner= terminal=
cleanup() {
  [[ -z "$runner" ]] || kill -- -"$runner" 2>/dev/null || true
  # What a failed terminal run left: its processes all name its own screenshot.
  [[ -z "$terminal" ]] || kill $(pgrep -f -- "$work/shot3.png") 2>/dev/null || true
  [[ -z "$foreign" ]] || kill "$foreign" 2>/dev/null || true
}
trap cleanup EXIT

# Another server, 640 x 480, on the first display free.
mkfifo foreign.fifo
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>foreign.fifo >foreign.log 2>&1 &
foreign=$!
f=
read -r -t 60 f <foreign.fifo || true
[[ $f =~ ^[0-9]+$ ]] || fail "the other Xvfb did not start: $(cat foreign.log)"
gauge_on() { xdotool search --name '^PULSEGRID$' >/dev/null 2>&1; }  # with DISPLAY set
gone() { ! kill -0 "$1" 2>/dev/null; }

# In a process group of its own, as a terminal's job is, and taking interrupts as a terminal's
# job does (started in the background, it would ignore them); no terminal, so no job control.
env --default-signal=INT setsid "$run" "$program" "$work/shot.png" </dev/null >run.out 2>run.err &
runner=$!
announced() { grep -q 'Xvfb on :[0-9]' run.out; }
poll 60 announced || fail "run.sh named no display: $(cat run.out run.err)"
r=$(sed -n 's/.*Xvfb on :\([0-9]*\).*/\1/p' run.out)
[[ $r != "$f" ]] || fail "run.sh took display :$f, which the other server holds"
DISPLAY=:$r poll 60 gauge_on || fail "no gauge window on run.sh's display :$r"
! DISPLAY=:$f gauge_on || fail "the gauge went to the other server's display :$f"
# Like every test server, it does not reset when its last client goes.
server_pid=$(ps -o pid=,comm= --ppid "$runner" | awk '$2 == "Xvfb" {print $1}')
[[ -n $server_pid ]] || fail "no Xvfb started by run.sh: $(ps -o pid=,args= --ppid "$runner")"
tr '\0' ' ' <"/proc/$server_pid/cmdline" | grep -q -- ' -noreset' ||
  fail "run.sh's Xvfb resets: $(tr '\0' ' ' <"/proc/$server_pid/cmdline")"
shot_taken() { [[ -s shot.png ]]; }
poll 60 shot_taken || fail "no screenshot"
[[ $(identify -format '%w %h' shot.png) == "1280 1024" ]] ||
  fail "the screenshot is of another screen: $(identify -format '%w x %h' shot.png)"

# Ctrl-C: the terminal interrupts the whole job.
kill -INT -- -"$runner"
poll 60 gone "$runner" || fail "run.sh still runs after the interrupt"
status=0
wait "$runner" || status=$?
runner=
[[ $status -eq 0 ]] || fail "run.sh ended with status $status after the interrupt: $(cat run.err)"
! grep -qi 'connection\|broken\|error' run.out run.err || fail "messages at the interrupt: $(cat run.out run.err)"
server_gone() { ! DISPLAY=:$r xdpyinfo >/dev/null 2>&1 && [[ ! -e /tmp/.X$r-lock ]]; }
poll 60 server_gone || fail "run.sh's Xvfb on :$r outlived it"
DISPLAY=:$f xdpyinfo >/dev/null 2>&1 || fail "the other server is gone"

# At a terminal with standard error sent elsewhere (`make run 2>&1 | tee log`): Ctrl-C, typed
# on the terminal, still ends the gauge and its server, and leaves nothing running. `script`
# gives the run a terminal of its own; a Ctrl-C written to it reaches its foreground job.
mkfifo keys.fifo
script -qfec "exec '$run' '$program' '$work/shot3.png' 2>'$work/tty.err'" /dev/null <keys.fifo >tty.out 2>&1 &
terminal=$!
exec 4>keys.fifo
announced_tty() { grep -q 'Xvfb on :[0-9]' tty.out; }
poll 60 announced_tty || fail "run.sh at a terminal named no display: $(cat tty.out tty.err)"
t=$(sed -n 's/.*Xvfb on :\([0-9]*\).*/\1/p' tty.out | tr -d '\r')
DISPLAY=:$t poll 60 gauge_on || fail "no gauge window on run.sh's display :$t at a terminal"
printf '\003' >&4
left_nothing() {
  ! DISPLAY=:$t xdpyinfo >/dev/null 2>&1 && [[ ! -e /tmp/.X$t-lock ]] &&
    ! pgrep -f -- "$work/shot3.png" >/dev/null
}
poll 60 left_nothing ||
  fail "Ctrl-C at a terminal left the gauge or its server running: $(pgrep -af -- "$work/shot3.png")"
exec 4>&-
wait "$terminal" || true
terminal=

# A server that cannot start: a clear stop, and no gauge anywhere.
mkdir -p bin
printf '#!/bin/sh\necho "Fatal server error: no screen here" >&2\nexit 1\n' >bin/Xvfb
chmod +x bin/Xvfb
PATH=$work/bin:$PATH setsid "$run" "$program" "$work/shot2.png" </dev/null >fail.out 2>fail.err &
runner=$!
poll 60 gone "$runner" || fail "run.sh waits on a server that did not start"
status=0
wait "$runner" || status=$?
runner=
[[ $status -ne 0 ]] || fail "run.sh reported success without a server"
grep -q 'Xvfb did not start' fail.err || fail "no word of the server: $(cat fail.err)"
grep -q 'no screen here' fail.err || fail "the server's own message is not passed on: $(cat fail.err)"
[[ ! -e shot2.png ]] || fail "a screenshot was taken without the script's own server"
! DISPLAY=:$f gauge_on || fail "the gauge went to the other server's display :$f"
echo "ok: run.sh on :$r beside another server on :$f"
