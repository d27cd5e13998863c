#!/usr/bin/env bash
# The error box's Japanese text needs Xft, fontconfig and freetype; they are loaded for the box
# and unloaded as it closes, and the program then ends cleanly (Xft's hook on the connection is
# gone with it), with nothing on standard error. The box comes from a close whose save fails:
# the settings file is read-only.
#   x11_box_test.sh <program> <work dir> <wm_delete>
set -euo pipefail
program=$(realpath "$1")
work=$2
wm_delete=$(realpath "$3")
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
end_both_on_exit
export XDG_CONFIG_HOME=$work/config
rm -rf "$XDG_CONFIG_HOME" ld.*
mkdir -p "$XDG_CONFIG_HOME/pulsegrid"
printf 'REGEDIT4\n\n' >"$XDG_CONFIG_HOME/pulsegrid/registry.reg"
chmod 444 "$XDG_CONFIG_HOME/pulsegrid/registry.reg"

start_xvfb
# The dynamic loader says when each library is unloaded, and when the program itself ends.
# What Xft never frees (its FreeType instance) is allocated in libraries gone by the leak check:
# only a full unwinding of those allocations reaches the program's own frame that lsan.supp names.
LD_DEBUG=files LD_DEBUG_OUTPUT=$work/ld ASAN_OPTIONS="${ASAN_OPTIONS:-}:fast_unwind_on_malloc=0" start_gauge
window=$(find_window)
fonts_mapped() { grep -qE 'libXft|libfontconfig|libfreetype' "/proc/$gauge/maps"; }
fonts_mapped && fail "font libraries mapped before any box"

"$wm_delete" "$window"
box=
box_shown() {
  local id
  for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    (( id == window )) && continue
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DIALOG && { box=$id; return 0; }
  done
  return 1
}
poll 30 box_shown || fail "no error box after a close whose save fails"
fonts_mapped || fail "the box shows, but no font library is mapped: this test would prove nothing"

# The press closes the box: a release sent after it would find no window.
xdotool keydown --window "$box" Return
expect_ended "$gauge"
check_gauge_log
[[ ! -s $gauge_log ]] || fail "on standard error: $(head -c 500 "$gauge_log")"

# In the loader's log: every font library unmapped before the program's own end began.
log=$(cat ld.*)
program_end=$(grep -n 'calling fini: *\[0\]' <<<"$log" | head -n 1 | cut -d: -f1 || true)
[[ -n $program_end ]] || fail "the loader's log has no end of the program"
for library in libXft.so.2 libfontconfig.so.1 libfreetype.so.6; do
  unloaded=$(grep -n "$library \[0\]; *destroying link map" <<<"$log" | head -n 1 | cut -d: -f1 || true)
  [[ -n $unloaded ]] || fail "$library was never unloaded"
  (( unloaded < program_end )) || fail "$library was unloaded only as the program ended"
done
echo "PASS: the box's font libraries were unloaded as it closed; the program ended cleanly"
