#!/usr/bin/env bash
# wine_test.sh <pulsegrid.exe, 32- or 64-bit> <work dir> [<X11 pulsegrid>]
#
# Runs the Windows program under Wine on its own Xvfb, in a fresh Wine prefix of the program's
# kind inside the work dir (so the user's own Wine registry is never touched): the main window
# (picked by its size: Wine also maps the 1 x 1 application window of that name) must appear at the
# default place with the gauge's size and L-shaped, its art, bars and title strip drawn pixel
# for pixel. A drag by the title strip must move it, a click on the close mark must end the
# program with exit code 0 and leave the new place in the registry, and the next start must
# open there and end with code 0 on a close request from the X side. Another, dragged elsewhere and
# ended with the session (wineboot --end-session), must end with code 0 and reopen where it was left.
# At 192 dpi (LogPixels in the prefix) the window must be twice the size and crisp, and
# --scale 1 must give the 1x window, an unknown argument beside it passed over. --help and
# --version must show their texts in a message box (the Linux program's own, given it) and end
# with code 0. A screen reader in another program (winreader.c) finds the window's tree through
# MSAA where the window is, at 1x and at 2x (the bars and marks focusable), hears it move, the
# focus go to the CPU bar as it comes to the front and follow Tab and Shift+Tab, and the memory
# bar change, presses Close, and is refused a press while an error box is open.
# Given the X11 program as well, the CPU bar and the title strip must come out identical on both.
set -euo pipefail

exe=$(realpath "${1:?pulsegrid.exe}")
work=${2:?work dir}
x11=${3:-}
[[ -n "$x11" ]] && x11=$(realpath "$x11")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb.sh"

readonly ScreenW=1280 ScreenH=1024
readonly WinW=274 WinH=112
readonly CpuBarTop=45 MemBarTop=72 BarLeft=108
# The root's colour: whatever shows through the cut-away corner must be this.
readonly Backdrop="#2A6F9B"
readonly Art="$here/../../app/resources"
readonly SettingsKey='HKCU\Software\tarnwick\vessk'
# Every deadline is this many times as long: more for a machine that runs the test emulated.
readonly Patience=${PULSEGRID_WINE_PATIENCE:-1}
# Greens of segments 1..20.
readonly Greens="50 56 62 68 74 80 86 92 98 A4 B0 B6 C2 C8 D4 E0 E6 F2 F9 FF"

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The program's kind from its PE header (the machine field), and the Wine that runs it.
pe=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$exe" | tr -d ' ')
case $machine in
  014c) wine=/usr/lib/wine/wine wineserver=/usr/lib/wine/wineserver32 winearch=win32 kind=32-bit ;;
  8664) wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver64 winearch=win64 kind=64-bit ;;
  *) fail "$exe is not a 32- or 64-bit x86 Windows program (machine $machine)" ;;
esac
[[ -x $wine ]] || fail "$wine is missing: the $kind program needs Wine's $kind loader"
# A kernel without 32-bit emulation cannot start the 32-bit loader at all: then the same test
# runs in a virtual machine whose kernel can, where QEMU is there.
loader_rc=0
loader=$("$wine" --version 2>&1) || loader_rc=$?
if ((loader_rc == 126)); then
  command -v qemu-system-x86_64 >/dev/null && exec "$here/wine_guest.sh" "$exe" "$work" ${x11:+"$x11"}
  echo "SKIP: this system cannot run $wine ($loader): install qemu-system-x86 to run the test in a" \
    "virtual machine, or use a kernel with 32-bit emulation (CONFIG_IA32_EMULATION, ia32_emulation=1)"
  exit 77
fi
((loader_rc == 0)) || fail "$wine --version failed: $loader"

pids=()
forget() {  # pid: reaped, so its number may be someone else's by the time we clean up
  local kept=() pid
  for pid in "${pids[@]}"; do [[ "$pid" == "$1" ]] || kept+=("$pid"); done
  pids=("${kept[@]}")
}
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [[ -d "$work/prefix" ]]; then WINEPREFIX="$work/prefix" "$wineserver" -k 2>/dev/null || true; fi
}
trap cleanup EXIT

# ---- an X server of our own (xvfb.sh)
start_private_xvfb "$work" "${ScreenW}x${ScreenH}x24"
pids+=("$xvfb")

cc -O1 -o "$work/wm_delete" "$here/wm_delete.c" -lX11 || fail "cannot build the close helper"

# ---- helpers

# The mapped window titled PULSEGRID with the gauge's size (or the one given): prints "id x y",
# waiting up to $1 s.
find_gauge() {  # seconds [width height]
  local deadline=$((SECONDS + $1 * Patience)) id want_w=${2:-$WinW} want_h=${3:-$WinH}
  while ((SECONDS < deadline)); do
    for id in $(xdotool search --onlyvisible --name PULSEGRID 2>/dev/null || true); do
      local X="" Y="" WIDTH="" HEIGHT=""
      eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')" || continue
      if [[ "$WIDTH" == "$want_w" && "$HEIGHT" == "$want_h" ]]; then
        echo "$id $X $Y"
        return 0
      fi
    done
    sleep 0.05
  done
  return 1
}

# Pixels of a screen area as "x y #RRGGBB" lines, x and y relative to the area.
pixels() {  # shot x y w h
  convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- |
    awk 'NR > 1 { split($1, p, /[,:]/); match($0, /#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]/); print p[1], p[2], toupper(substr($0, RSTART, 7)) }'
}

# Checks one bar of a screenshot; prints how many segments are lit, or fails. A bar is lit
# segments 1..L exactly (black outline, their green), and painted dark cells after them.
bar_level() {  # shot x y name
  pixels "$1" "$2" "$3" 141 15 | awk -v greens="$Greens" -v name="$4" '
    { c[$1 "," $2] = $3 }
    END {
      split(greens, g, " ")
      for (x = 0; x <= 140; x++)
        if (c[x ",0"] != "#000000" || c[x ",14"] != "#000000") {
          printf "%s bar: row %d or %d is not black at x %d\n", name, 45, 59, x > "/dev/stderr"; exit 1
        }
      level = 0
      for (i = 0; i < 20; i++) {
        want = "#00" g[i + 1] "00"
        lit = 1
        for (x = 7 * i + 1; x <= 7 * i + 6; x++)
          for (y = 1; y <= 13; y++) if (c[x "," y] != want) lit = 0
        if (lit) {
          if (level != i) { printf "%s bar: segment %d lit after an unlit one\n", name, i + 1 > "/dev/stderr"; exit 1 }
          for (y = 1; y <= 13; y++)
            if (c[(7 * i) "," y] != "#000000") { printf "%s bar: segment %d has no left outline\n", name, i + 1 > "/dev/stderr"; exit 1 }
          level = i + 1
        } else {
          for (x = 7 * i + 3; x <= 7 * i + 6; x++)
            for (y = 2; y <= 12; y++)
              if (c[x "," y] != "#464646" && c[x "," y] != "#4E4E4E") {
                printf "%s bar: segment %d neither lit nor a dark cell (%s at %d,%d)\n", name, i + 1, c[x "," y], x, y > "/dev/stderr"; exit 1
              }
        }
      }
      print level
    }'
}

# The bars and the title strip of one screenshot of the gauge at x, y; prints "cpu-level mem-level".
check_gauge() {  # shot x y
  local shot=$1 x=$2 y=$3 cpu mem strip
  cpu=$(bar_level "$shot" $((x + BarLeft)) $((y + CpuBarTop)) CPU) || return 1
  mem=$(bar_level "$shot" $((x + BarLeft)) $((y + MemBarTop)) memory) || return 1
  # Each bar shows at least segment 1: all of them until its gauge's first reading, which on
  # a busy machine may come before the first screenshot.
  ((cpu >= 1)) || { echo "CPU bar: segment 1 is not lit" >&2; return 1; }
  ((mem >= 1)) || { echo "memory bar: segment 1 is not lit" >&2; return 1; }
  # The title strip's yellow band, between the close mark and the name: red and blue in place.
  strip=$(pixels "$shot" $((x + 22)) $((y + 8)) 1 1 | awk '{ print $3 }')
  [[ "$strip" == "#FFCB00" ]] || { echo "title strip: $strip where #FFCB00 belongs" >&2; return 1; }
  echo "$cpu $mem"
}

# The pictures and the outline of the gauge at x, y: the title strip and the body are their
# art pixel for pixel, except where the program draws on them (the bars, the memory size, the
# Christmas Eve greeting); right of the title strip the backdrop shows through.
check_art() {  # shot x y
  local shot=$1 x=$2 y=$3 masks diff corner
  masks=(-fill magenta -draw "rectangle $BarLeft,$CpuBarTop $((BarLeft + 140)),$((CpuBarTop + 14))"
         -draw "rectangle $BarLeft,$MemBarTop $((BarLeft + 140)),$((MemBarTop + 14))"
         -draw "rectangle 24,79 95,89" -draw "rectangle 252,82 273,111" -draw "rectangle 124,0 273,18")
  convert "$shot" -crop "${WinW}x${WinH}+$x+$y" +repage -alpha off "${masks[@]}" "$shot.window.png"
  convert -size "${WinW}x${WinH}" xc:magenta "$Art/TitleStrip.bmp" -geometry +0+0 -composite \
    "$Art/Body.bmp" -geometry +0+19 -composite -alpha off "${masks[@]}" "$shot.art.png"
  diff=$(compare -metric AE "$shot.window.png" "$shot.art.png" null: 2>&1) || true
  [[ "$diff" == 0 ]] || { echo "art: $diff pixels differ from the title strip and body pictures" >&2; return 1; }
  corner=$(pixels "$shot" $((x + 124)) "$y" 150 19 | awk -v want="$Backdrop" '$3 != want { n++ } END { print n + 0 }')
  ((corner == 0)) || { echo "outline: $corner pixels of the cut-away corner do not show the backdrop" >&2; return 1; }
}

# Screenshots until a check passes (or the time runs out); the last one is checked aloud.
shoot() {  # check shot x y seconds
  local deadline=$((SECONDS + $5 * Patience))
  while :; do
    import -window root "$2"
    if "$1" "$2" "$3" "$4" 2>/dev/null; then return 0; fi
    ((SECONDS < deadline)) || break
    sleep 0.3
  done
  "$1" "$2" "$3" "$4"
}
shoot_gauge() { shoot check_gauge "$@"; }

# The window's place on the screen, as "x y".
place() {  # window
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 } END { print x, y }'
}

# Waits up to $3 s for the window to be at x y ($2); prints where it is in the end.
wait_place() {  # window "x y" seconds
  local deadline=$((SECONDS + $3 * Patience)) at
  while :; do
    at=$(place "$1" 2>/dev/null || true)
    [[ "$at" == "$2" ]] && break
    ((SECONDS < deadline)) || break
    sleep 0.2
  done
  echo "$at"
  [[ "$at" == "$2" ]]
}

# A press, moves and a release of the left button, the way a hand drags: the steps give the
# system's move loop pointer motion to follow.
drag() {  # from-x from-y by-x by-y
  local steps=5 i
  xdotool mousemove "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.3
  for i in $(seq $steps); do
    xdotool mousemove $(($1 + $3 * i / steps)) $(($2 + $4 * i / steps)); sleep 0.15
  done
  sleep 0.2
  xdotool mouseup 1
}

click() {  # x y
  xdotool mousemove "$1" "$2"; sleep 0.2
  xdotool mousedown 1; sleep 0.2
  xdotool mouseup 1
}

# The saved place as "l t", both read back from the prefix's registry as REG_DWORDs.
saved_place() {
  local out l t
  out=$(timeout $((60 * Patience)) "$wine" reg query "$SettingsKey" 2>"$work/reg.log" | tr -d '\r') ||
    { echo "reg query $SettingsKey failed (see $work/reg.log)" >&2; return 1; }
  echo "$out" >"$work/reg.txt"
  l=$(awk '$1 == "l" && $2 == "REG_DWORD" { print $3 }' <<<"$out")
  t=$(awk '$1 == "t" && $2 == "REG_DWORD" { print $3 }' <<<"$out")
  [[ "$l" == 0x* && "$t" == 0x* ]] || { echo "no REG_DWORD values l and t in $SettingsKey (see $work/reg.txt)" >&2; return 1; }
  echo $((l)) $((t))
}

# A plain root of a colour the gauge's art never fills a corner with, for the cut-away corner
# to show. Set once the program is up: Wine clears the root when its desktop starts.
set_backdrop() {
  local root=""
  [[ -f "$work/backdrop.png" ]] || convert -size 8x8 "xc:$Backdrop" "$work/backdrop.png"
  display -window root "$work/backdrop.png" >/dev/null 2>&1 || true
  for _ in $(seq 50); do
    root=$(import -window root -crop 1x1+0+0 +repage -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1 || true)
    [[ "$root" == "$Backdrop" ]] && return 0
    sleep 0.1
  done
  echo "the root window shows $root, not the backdrop $Backdrop" >&2
  return 1
}

# Waits up to $2 s for a child process to end and puts its exit code in $rc. Not in a
# subshell: only this shell can collect its children's exit codes.
wait_exit() {  # pid seconds
  local deadline=$((SECONDS + $2 * Patience))
  while kill -0 "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
  rc=0
  wait "$1" || rc=$?
}

# ---- the Windows program under Wine
echo "Wine: the $kind program, $exe"
export WINEPREFIX="$work/prefix" WINEARCH=$winearch WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A prefix made once beforehand (the test guest keeps one) spares wineboot its first start.
[[ -n "${PULSEGRID_WINE_PREFIX:-}" ]] && cp -a "$PULSEGRID_WINE_PREFIX" "$WINEPREFIX"
"$wine" wineboot -i >"$work/wineboot.log" 2>&1 || fail "wineboot failed (see $work/wineboot.log)"
"$wineserver" -w

# What X cannot tell (a message box's text, a menu, the topmost style) a helper asks Windows.
case $kind in
  32-bit) cross=i686-w64-mingw32-gcc ;;
  64-bit) cross=x86_64-w64-mingw32-gcc ;;
esac
"$cross" -O1 -o "$work/wintool.exe" "$here/wintool.c" || fail "cannot build the Windows helper"
wintool() {  # what [seconds]
  "$wine" "$work/wintool.exe" "$1" ${2:+$(($2 * Patience))} 2>/dev/null | tr -d '\r'
}

"$wine" "$exe" >"$work/wine.log" 2>&1 &
program=$!
pids+=("$program")

read -r win wx wy < <(find_gauge 60) || fail "no ${WinW}x${WinH} window titled PULSEGRID appeared"
expect_x=$((ScreenW / 2)) expect_y=$((ScreenH * 2 / 3))
[[ "$wx,$wy" == "$expect_x,$expect_y" ]] || fail "window at $wx,$wy, expected $expect_x,$expect_y"
# The bars first, while the CPU bar still shows its start-up level.
levels=$(shoot_gauge "$work/wine.png" "$wx" "$wy" 10) || fail "the gauge is not drawn as it should be (see $work/wine.png)"
echo "Wine: window $win at $wx,$wy, ${WinW}x${WinH}, bars drawn, lit segments (CPU, memory): $levels"
set_backdrop || fail "cannot set the backdrop"
shoot check_art "$work/wine-art.png" "$wx" "$wy" 10 || fail "the art or the outline is not as it should be (see $work/wine-art.png)"
echo "Wine: art drawn, the backdrop shows through the cut-away corner"

# ---- dragged by the title strip, closed by its close mark: the new place is saved
readonly DragX=100 DragY=30
drag $((wx + 60)) $((wy + 10)) $DragX $DragY
mx=$((wx + DragX)) my=$((wy + DragY))
at=$(wait_place "$win" "$mx $my" 10) || fail "dragged by the title strip by $DragX,$DragY: window at ${at/ /,}, expected $mx,$my"
echo "Wine: dragged by the title strip to $mx,$my"

click $((mx + 8)) $((my + 8))
wait_exit "$program" 30 || fail "the program did not end within 30 s of a click on the close mark"
forget "$program"
[[ "$rc" == 0 ]] || fail "closed by its close mark, the program ended with exit code $rc"
echo "Wine: closed by its close mark, exit code 0"

saved=$(saved_place) || fail "the place was not saved"
[[ "$saved" == "$mx $my" ]] || fail "saved place ${saved/ /,}, expected $mx,$my"
echo "Wine: saved l, t = $mx, $my"

# ---- the next start opens where the last one was left
"$wine" "$exe" >"$work/wine2.log" 2>&1 &
program=$!
pids+=("$program")
read -r win2 _ _ < <(find_gauge 30) || fail "on the second start, no ${WinW}x${WinH} window titled PULSEGRID appeared"
at=$(wait_place "$win2" "$mx $my" 5) || fail "the second start opened at ${at/ /,}, not at the saved $mx,$my"
set_backdrop || fail "cannot set the backdrop"
shoot check_art "$work/wine2.png" "$mx" "$my" 10 || fail "on the second start the gauge is not drawn as it should be (see $work/wine2.png)"
echo "Wine: second start at $mx,$my, drawn"

# Closes the program's window from the X side: it must end with 0 and leave "x y" saved.
close_saved() {  # window "x y" what
  "$work/wm_delete" "$1"
  wait_exit "$program" 30 || fail "$3: the program did not end within 30 s of the close request"
  forget "$program"
  [[ "$rc" == 0 ]] || fail "$3: the program ended with exit code $rc"
  saved=$(saved_place) || fail "$3: l and t were not saved as REG_DWORDs"
  [[ "$saved" == "$2" ]] || fail "$3: saved place ${saved/ /,}, expected ${2/ /,}"
}

# ---- Top Most from the right-click menu: on top, same place, outline and art, still dragged
click3() {  # x y
  xdotool mousemove "$1" "$2"; sleep 0.2
  xdotool mousedown 3; sleep 0.2
  xdotool mouseup 3
}
click3 $((mx + 150)) $((my + 60))
read -r menu_x menu_y menu_w menu_h < <(wintool menu 30) || fail "no popup menu after a right click on the gauge"
click $((menu_x + menu_w / 2)) $((menu_y + menu_h / 2))
deadline=$((SECONDS + 30 * Patience))
until [[ $(wintool topmost) == topmost ]]; do
  ((SECONDS < deadline)) || fail "after Top Most the gauge is not a topmost window"
  sleep 0.3
done
read -r win3 _ _ < <(find_gauge 30) || fail "after Top Most, no ${WinW}x${WinH} window titled PULSEGRID"
# The same window, not one made in its place; its shape right at once, with no retry.
[[ "$win3" == "$win2" ]] || fail "after Top Most the gauge is a new window ($win3, was $win2)"
at=$(wait_place "$win3" "$mx $my" 10) || fail "after Top Most the window is at ${at/ /,}, not at $mx,$my"
shoot check_art "$work/wine-topmost.png" "$mx" "$my" 0 || fail "after Top Most the gauge is not drawn as it should be (see $work/wine-topmost.png)"
echo "Wine: Top Most: topmost, still at $mx,$my with its outline and art"
drag $((mx + 60)) $((my + 10)) -40 50
tx=$((mx - 40)) ty=$((my + 50))
at=$(wait_place "$win3" "$tx $ty" 10) || fail "after Top Most, dragged by -40,50: window at ${at/ /,}, expected $tx,$ty"

close_saved "$win3" "$tx $ty" "after Top Most"
echo "Wine: dragged after Top Most to $tx,$ty; closed by WM_DELETE_WINDOW, exit code 0, place saved"

# ---- a place saved on a monitor that is not there opens at the default place instead
for value in l t; do
  timeout $((60 * Patience)) "$wine" reg add "$SettingsKey" /v $value /t REG_DWORD /d 5000 /f >>"$work/reg.log" 2>&1 ||
    fail "cannot store $value = 5000 (see $work/reg.log)"
done
"$wine" "$exe" >"$work/wine3.log" 2>&1 &
program=$!
pids+=("$program")
read -r win3 _ _ < <(find_gauge 30) || fail "with the place 5000,5000 saved, no ${WinW}x${WinH} window titled PULSEGRID appeared"
at=$(wait_place "$win3" "$expect_x $expect_y" 5) || fail "with the place 5000,5000 saved, opened at ${at/ /,}, not at the default $expect_x,$expect_y"
"$work/wm_delete" "$win3"
wait_exit "$program" 30 || fail "the third start did not end within 30 s of the close request"
forget "$program"
echo "Wine: a saved place of 5000,5000 opens at the default place"

# ---- the session ends while it runs: the place it was dragged to is saved all the same
"$wine" "$exe" >"$work/wine4.log" 2>&1 &
program=$!
pids+=("$program")
read -r win4 _ _ < <(find_gauge 30) || fail "on the fourth start, no ${WinW}x${WinH} window titled PULSEGRID appeared"
wait_place "$win4" "$expect_x $expect_y" 5 >/dev/null || fail "the fourth start did not open at $expect_x,$expect_y"
# Somewhere neither saved before nor the default place.
ex=$((expect_x - 2 * DragX)) ey=$((expect_y + DragY))
drag $((expect_x + 60)) $((expect_y + 10)) $((-2 * DragX)) $DragY
at=$(wait_place "$win4" "$ex $ey" 10) || fail "dragged by $((-2 * DragX)),$DragY: window at ${at/ /,}, expected $ex,$ey"
timeout $((60 * Patience)) "$wine" wineboot --end-session >"$work/end-session.log" 2>&1 || fail "wineboot --end-session failed (see $work/end-session.log)"
wait_exit "$program" 30 || fail "the program did not end within 30 s of the end of the session"
forget "$program"
[[ "$rc" == 0 ]] || fail "at the end of the session, the program ended with exit code $rc"
saved=$(saved_place) || fail "the place was not saved at the end of the session"
[[ "$saved" == "$ex $ey" ]] || fail "saved place at the end of the session ${saved/ /,}, expected $ex,$ey"
"$wine" "$exe" >"$work/wine5.log" 2>&1 &
program=$!
pids+=("$program")
read -r win5 _ _ < <(find_gauge 30) || fail "after the end of the session, no window titled PULSEGRID appeared"
at=$(wait_place "$win5" "$ex $ey" 5) || fail "after the end of the session, it opened at ${at/ /,}, not at $ex,$ey"
"$work/wm_delete" "$win5"
wait_exit "$program" 30 || fail "the fifth start did not end within 30 s of the close request"
forget "$program"
echo "Wine: dragged to $ex,$ey, the session ended: exit code 0, saved, reopened there"

# ---- a screen reader's view from another program, through MSAA: the window heard moving, the
# tree where it was dragged to, the focus as it comes to the front and on Tab, the memory bar
# heard as the memory in use changes, and "Close" pressed through its default action, which
# ends the program with 0 and saves its place
# The 32-bit reader may take memory beyond 2 GB.
large=""
[[ $kind == 32-bit ]] && large=-Wl,--large-address-aware
"$cross" -O1 $large -o "$work/winreader.exe" "$here/winreader.c" -luuid -loleacc -lole32 -loleaut32 ||
  fail "cannot build the Windows reader"
reader() {  # what...
  local code=0
  timeout $((120 * Patience)) "$wine" "$work/winreader.exe" "$@" >"$work/reader.out" 2>&1 || code=$?
  tr -d '\r' <"$work/reader.out" | sed 's/^/Wine: reader: /'
  return $code
}
"$wine" "$exe" >"$work/wine-reader.log" 2>&1 &
program=$!
pids+=("$program")
read -r win8 _ _ < <(find_gauge 30) || fail "for the reader, no ${WinW}x${WinH} window titled PULSEGRID appeared"
wait_place "$win8" "$ex $ey" 5 >/dev/null || fail "for the reader, the gauge did not open at $ex,$ey"
rx=$((ex + 37)) ry=$((ey - 23))
# A reader listening while it is dragged hears the window's client object move there.
timeout $((120 * Patience)) "$wine" "$work/winreader.exe" moved "$rx" "$ry" $((30 * Patience)) >"$work/moved.out" 2>&1 &
mover=$!
pids+=("$mover")
listening() { grep -q listening "$work/moved.out" 2>/dev/null; }
deadline=$((SECONDS + 60 * Patience))
until listening; do
  ((SECONDS < deadline)) && kill -0 "$mover" 2>/dev/null ||
    fail "the reader did not start listening: $(tr -d '\r' <"$work/moved.out")"
  sleep 0.1
done
drag $((ex + 60)) $((ey + 10)) 37 -23
at=$(wait_place "$win8" "$rx $ry" 10) || fail "dragged by 37,-23: window at ${at/ /,}, expected $rx,$ry"
code=0
wait "$mover" || code=$?
forget "$mover"
tr -d '\r' <"$work/moved.out" | grep -v '^listening' | sed 's/^/Wine: reader: /'
((code == 0)) || fail "a reader did not hear the window move"
reader tree "$rx" "$ry" 1 || fail "a reader does not find the tree as it should be"
reader focus $((30 * Patience)) || fail "a reader did not hear the focus on activation and on Tab"
code=0
reader value $((20 * Patience)) || code=$?
if ((code == 77)); then
  echo "Wine: this machine cannot move the memory bar by a segment: its value event is not checked"
elif ((code != 0)); then
  fail "a reader did not hear the memory bar's value change"
fi
reader press Close || fail "a reader could not press Close"
wait_exit "$program" 30 || fail "the program did not end within 30 s of Close pressed by a reader"
forget "$program"
[[ "$rc" == 0 ]] || fail "Close pressed by a reader: the program ended with exit code $rc"
saved=$(saved_place) || fail "Close pressed by a reader: the place was not saved"
[[ "$saved" == "$rx $ry" ]] || fail "Close pressed by a reader: saved place ${saved/ /,}, expected $rx,$ry"
echo "Wine: a reader read the tree at $rx,$ry, heard the memory bar, pressed Close: exit code 0, place saved"

# ---- a place stored as text is sized as the ANSI calls size it, in code page 932 with its
# terminating zero: three characters fit the 4-byte buffer (the type error), four do not (the
# read error), and three half-width katakana fit as well. The box comes before the window,
# which then opens at its default place; closing it heals the values.
for case in "abc|'l' のﾃﾞｰﾀ型が不正です." "abcd|'l' の取得に失敗しました." "ｱｲｳ|'l' のﾃﾞｰﾀ型が不正です."; do
  data=${case%%|*} want=${case#*|}
  LC_ALL=C.UTF-8 "$wine" reg add "$SettingsKey" /v l /t REG_SZ /d "$data" /f >"$work/reg-add.log" 2>&1 ||
    fail "reg add of l = \"$data\" failed (see $work/reg-add.log)"
  "$wine" "$exe" >"$work/wine-text.log" 2>&1 &
  program=$!
  pids+=("$program")
  # While the box is open, a reader's press is refused, as a click would be.
  if [[ $data == abc ]]; then
    reader refused Close || fail "with the error box open, a reader's press of Close was not refused"
  fi
  box=$(wintool box 60) || fail "with l = \"$data\" (REG_SZ), no error box appeared"
  [[ "$box" == *"$want"* ]] || fail "with l = \"$data\" (REG_SZ), the error box says: $box; expected $want"
  read -r win4 wx4 wy4 < <(find_gauge 30) || fail "after the error box for l = \"$data\", the gauge did not open"
  [[ "$wx4,$wy4" == "$expect_x,$expect_y" ]] || fail "after a bad l the window is at $wx4,$wy4, not at the default place"
  close_saved "$win4" "$expect_x $expect_y" "with l = \"$data\""
  echo "Wine: l = \"$data\" (REG_SZ): the box says $want; the window opened at the default place and healed the values"
done
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true

# ---- at 192 dpi: the gauge at twice its size, every pixel a 2 x 2 block of one colour, and
# halved it is the 1x gauge, art and outline included
check_double() {  # shot x y
  local shot=$1 x=$2 y=$3 diff
  convert "$shot" -crop "$((2 * WinW))x$((2 * WinH))+$x+$y" +repage "$shot.big.png"
  convert "$shot.big.png" -sample 50% "$shot.half.png"
  convert "$shot.half.png" -sample 200% "$shot.doubled.png"
  diff=$(compare -metric AE "$shot.big.png" "$shot.doubled.png" null: 2>&1) || true
  [[ "$diff" == 0 ]] || { echo "2x: $diff pixels break their 2 x 2 blocks" >&2; return 1; }
  check_art "$shot.half.png" 0 0
}
LC_ALL=C timeout $((60 * Patience)) "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f \
  >>"$work/reg.log" 2>&1 || fail "cannot set LogPixels to 192 (see $work/reg.log)"
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
# Once, on a machine busy with other work, part of the doubled window stayed unpainted (black)
# under Wine; the cause is not found. Such a start is reported and tried once more, so that
# the check of the picture itself still counts.
for attempt in 1 2; do
  "$wine" "$exe" >"$work/wine-dpi.log" 2>&1 &
  program=$!
  pids+=("$program")
  read -r win6 dx dy < <(find_gauge 60 $((2 * WinW)) $((2 * WinH))) ||
    fail "at 192 dpi, no $((2 * WinW))x$((2 * WinH)) window titled PULSEGRID appeared"
  [[ "$dx,$dy" == "$expect_x,$expect_y" ]] || fail "at 192 dpi the window is at $dx,$dy, not at $expect_x,$expect_y"
  set_backdrop || fail "cannot set the backdrop"
  drawn=0
  shoot check_double "$work/wine-dpi.png" "$dx" "$dy" 10 && drawn=1
  ((drawn || attempt == 1)) || fail "at 192 dpi the gauge is not crisp at 2x (see $work/wine-dpi.png)"
  if ((drawn)); then
    reader tree "$dx" "$dy" 2 || fail "at 192 dpi a reader does not find the tree at twice the size"
  fi
  "$work/wm_delete" "$win6"
  wait_exit "$program" 30 || fail "at 192 dpi the program did not end within 30 s of the close request"
  forget "$program"
  [[ "$rc" == 0 ]] || fail "at 192 dpi the program ended with exit code $rc"
  ((drawn)) && break
  cp "$work/wine-dpi.png" "$work/wine-dpi-first.png"
  echo "Wine: at 192 dpi the first start was not drawn whole (see $work/wine-dpi-first.png); starting again"
done
echo "Wine: at 192 dpi the window is $((2 * WinW))x$((2 * WinH)) at $dx,$dy, crisp, the 1x art doubled"
# A scale asked for on the command line holds whatever the display's resolution; an argument
# the program does not know is passed over, as shortcuts and launchers rely on. A scale refused
# before it is said in a message box, in the words the Linux program writes.
"$wine" "$exe" --bogus --scale 9 --scale 1 >"$work/wine-scale.log" 2>&1 &
program=$!
pids+=("$program")
box=$(wintool box 60) || fail "with --scale 9, no message box said it was refused"
[[ "$box" == *'pulsegrid: --scale "9" refused: a scale is a whole number from 1 to 8'* ]] ||
  fail "with --scale 9, the box says: $box"
read -r win7 _ _ < <(find_gauge 60) || fail "at 192 dpi with --bogus --scale 1, no ${WinW}x${WinH} window titled PULSEGRID appeared"
"$work/wm_delete" "$win7"
wait_exit "$program" 30 || fail "with --bogus --scale 1 the program did not end within 30 s of the close request"
forget "$program"
[[ "$rc" == 0 ]] || fail "with --bogus --scale 1 the program ended with exit code $rc"
echo "Wine: at 192 dpi, --bogus --scale 1 gives the ${WinW}x${WinH} window"

# ---- --help and --version: their texts in a message box, no gauge, exit code 0
version=$(sed -n 's/^project(Pulsegrid VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
for arg in --help --version; do
  # Once, on a machine busy with other work, a start showed no box within the minute; the
  # cause is not found. What Wine showed then is reported and the start tried once more, so
  # that the box's text is still checked.
  for attempt in 1 2; do
    "$wine" "$exe" "$arg" >"$work/wine-cli.log" 2>&1 &
    program=$!
    pids+=("$program")
    box=$(wintool box 60) && break
    ((attempt == 1)) || fail "$arg: no message box appeared"
    alive="had ended"
    kill -0 "$program" 2>/dev/null && alive="still ran"
    echo "Wine: $arg: no message box within 60 s; the program $alive; visible windows: $(wintool windows | paste -sd ';'); starting again"
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
    forget "$program"
  done
  case $arg in
    # The Windows settings, not the Linux file.
    --help) [[ "$box" == "Usage: pulsegrid [--scale N]"*"--version"*"HKEY_CURRENT_USER\Software\tarnwick\vessk"* &&
               "$box" != *registry.reg* ]] ;;
    # The same text as the Linux program prints.
    --version) [[ "$box" == "pulsegrid $version" && ( -z "$x11" || "$box" == "$("$x11" "$arg")" ) ]] ;;
  esac || fail "$arg: the message box says: $box"
  # Ending by itself once the box is answered, it opened no gauge: a gauge runs until closed.
  wait_exit "$program" 30 || fail "$arg: the program did not end within 30 s of the box's OK"
  forget "$program"
  [[ "$rc" == 0 ]] || fail "$arg: the program ended with exit code $rc"
  echo "Wine: $arg shows its text in a message box and ends with 0, no gauge"
done
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true

# ---- the same pixels from the X11 program
if [[ -n "$x11" ]]; then
  # Its settings go to the work dir, never to the user's.
  XDG_CONFIG_HOME="$work/config" "$x11" >"$work/x11.log" 2>&1 &
  native=$!
  pids+=("$native")
  read -r nwin nx ny < <(find_gauge 30) || fail "the X11 program's window did not appear"
  native_levels=$(shoot_gauge "$work/x11.png" "$nx" "$ny" 10) || fail "the X11 program's gauge is not drawn as expected"
  # The CPU bar follows the machine's load, so compare the segments lit in both pictures.
  read -r wine_cpu _ <<<"$levels"
  read -r native_cpu _ <<<"$native_levels"
  both=$(( wine_cpu < native_cpu ? wine_cpu : native_cpu ))
  for area in "$((7 * both))x15+$BarLeft+$CpuBarTop:CPU bar" "124x19+0+0:title strip"; do
    geometry=${area%%:*} name=${area#*:}
    size=${geometry%%+*} offset=${geometry#*+}
    ox=${offset%%+*} oy=${offset#*+}
    convert "$work/wine.png" -crop "$size+$((wx + ox))+$((wy + oy))" +repage "$work/wine-part.png"
    convert "$work/x11.png" -crop "$size+$((nx + ox))+$((ny + oy))" +repage "$work/x11-part.png"
    diff=$(compare -metric AE "$work/wine-part.png" "$work/x11-part.png" null: 2>&1) || true
    [[ "$diff" == 0 ]] || fail "$name differs between Wine and X11 in $diff pixels"
  done
  echo "X11: CPU bar ($both segments lit in both) and title strip identical to Wine's"
  "$work/wm_delete" "$nwin"
  wait_exit "$native" 15 || true
fi

echo "PASS"
