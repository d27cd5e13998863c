#!/usr/bin/env bash
# The real X11 program on a desktop that asks for 192 dpi (Xft.dpi in the resource database):
# the gauge is drawn at 2x, a 548 x 224 window whose picture is the 1x program's with every
# pixel doubled, the cut-away corner showing the backdrop; it is dragged by its title strip and
# minimised and closed by its marks at their doubled places. A scale asked for that is not one
# is refused on standard error, and the display's scale is used.
set -euo pipefail
program=$(realpath "$1")
work=$2
mkdir -p "$work"
cd "$work"
work=$PWD

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
gauge=
one=
xvfb=
cleanup() {
  for pid in "$gauge" "$one" "$xvfb"; do [[ -z "$pid" ]] || kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

readonly Backdrop=2a6f9b
# The server keeps the resources when xrdb, its only client yet, disconnects: it never resets.
start_xvfb
xsetroot -solid "#$Backdrop"
echo 'Xft.dpi: 192' | xrdb -nocpp -merge
[[ $(xrdb -query) == *Xft.dpi*192* ]] || fail "the resource database does not hold Xft.dpi: 192"

# The id of the window titled PULSEGRID that a process made.
window_of() {  # pid
  local window end=$(( SECONDS + 30 ))
  while (( SECONDS < end )); do
    window=$(xdotool search --all --pid "$1" --name '^PULSEGRID$' 2>/dev/null | head -n 1 || true)
    [[ -n "$window" ]] && { echo "$window"; return 0; }
    sleep 0.05
  done
  fail "no window titled PULSEGRID from process $1"
}

# The 1x program, asked for on its command line, beside it for comparison.
mkdir -p one/pulsegrid
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\tarnwick\\vessk]\n"l"=dword:00000384\n"t"=dword:00000032\n' \
  >one/pulsegrid/registry.reg
XDG_CONFIG_HOME=$work/one "$program" --scale 1 2>>"$gauge_log" &
one=$!
export XDG_CONFIG_HOME=$work/config
rm -rf "$XDG_CONFIG_HOME"
PULSEGRID_SCALE=9 "$program" 2>>"$gauge_log" &
gauge=$!

window=$(window_of "$gauge")
small=$(window_of "$one")
read -r x y w h <<<"$(window_geometry "$window")"
[[ "$w x $h" == "548 x 224" ]] || fail "at 192 dpi the window is $w x $h, not 548 x 224"
[[ "$x,$y" == "640,682" ]] || fail "place $x,$y, expected the default 640,682"
read -r sx sy sw sh <<<"$(window_geometry "$small")"
[[ "$sx,$sy $sw x $sh" == "900,50 274 x 112" ]] || fail "with --scale 1 the window is at $sx,$sy, $sw x $sh"
grep -q 'PULSEGRID_SCALE "9" refused: a scale is a whole number from 1 to 8' "$gauge_log" ||
  fail "PULSEGRID_SCALE=9 was not refused on standard error"

# The 2x picture halved by sampling, doubled back, is itself: every 2 x 2 block is one colour.
# Halved, it is the 1x program's picture: the CPU bar too once both have read the same load
# (it follows the machine), and always everything else.
same() {
  import -window root screen.png
  convert screen.png -crop "548x224+$x+$y" +repage big.png
  convert big.png -sample 50% half.png
  convert half.png -sample 200% doubled.png
  convert screen.png -crop "274x112+$sx+$sy" +repage small.png
  [[ $(compare -metric AE big.png doubled.png null: 2>&1) == 0 ]] || { echo "not every 2 x 2 block is one colour"; return 1; }
  local mask=(-fill magenta -draw "rectangle 108,45 248,59")
  [[ $(compare -metric AE half.png small.png null: 2>&1) == 0 ]] && { echo "all"; return 0; }
  convert half.png "${mask[@]}" half-masked.png
  convert small.png "${mask[@]}" small-masked.png
  [[ $(compare -metric AE half-masked.png small-masked.png null: 2>&1) == 0 ]] && { echo "all but the CPU bar"; return 2; }
  echo "the halved picture differs from the 1x one beyond the CPU bar"
  return 1
}
drawn() {
  local out rc=0
  out=$(same) || rc=$?
  echo "$out" >same.txt
  (( rc == 0 ))
}
# Both bars lit from the start: the first readings may take a moment on a busy machine.
if ! poll 20 drawn; then
  rc=0
  same >same.txt || rc=$?
  (( rc == 2 )) || fail "$(cat same.txt) (see $work/screen.png)"
fi
echo "2x: crisp, and equal to the 1x picture enlarged ($(head -n 1 same.txt))"

corner=$(convert screen.png -crop "300x38+$(( x + 248 ))+$y" +repage -unique-colors -depth 8 txt:- |
  awk 'NR > 1 { print tolower(substr($3, 2, 6)) }' | sort -u | tr '\n' ' ')
[[ "$corner" == "$Backdrop " ]] || fail "the cut-away corner shows $corner, not the backdrop $Backdrop"

# The title strip between the marks (the 1x layout's 50,10), dragged.
drag_by "$window" $(( x + 100 )) $(( y + 20 )) -300 60
x=$(( x - 300 )) y=$(( y + 60 ))

# The minimise mark (104..120 at 1x) hides the window; mapped again, it is where it was.
xdotool mousemove $(( x + 2 * 118 )) $(( y + 2 * 15 )) click 1
unmapped() { xwininfo -id "$window" | grep -q 'IsUnMapped'; }
poll 30 unmapped || fail "the minimise mark at 2x did not hide the window"
xdotool windowmap "$window"
viewable() { xwininfo -id "$window" | grep -q 'IsViewable'; }
poll 30 viewable || fail "mapped again, the window is not shown"
read -r wx wy _ <<<"$(window_geometry "$window")"
[[ "$wx,$wy" == "$x,$y" ]] || fail "mapped again at $wx,$wy, not at $x,$y"

# The close mark's far corner (16,16 at 1x): the program ends, with the dragged place saved.
xdotool mousemove $(( x + 33 )) $(( y + 33 )) click 1
expect_closed_and_saved "$gauge" "$XDG_CONFIG_HOME/pulsegrid/registry.reg" "$x" "$y"
echo "2x: dragged to $x,$y, minimised and mapped again, closed by its mark with the place saved"
kill "$one" 2>/dev/null || true
one=
echo PASS
