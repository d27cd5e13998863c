#!/usr/bin/env bash
# The real X11 program under Xvfb: its window, its place and size, its bars on screen,
# and a close request that ends it with code 0.
set -euo pipefail
program=$(realpath "$1")
work=$2
wm_delete=$3
sim=${4:-}
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
start_xvfb
end_both_on_exit

# A private config folder: the test never touches the user's saved position.
export XDG_CONFIG_HOME=$work/config
rm -rf "$XDG_CONFIG_HOME"
start_gauge

window=$(find_window)
read -r x y w h <<<"$(window_geometry "$window")"
[[ "$w x $h" == "274 x 112" ]] || fail "size $w x $h"
[[ "$x,$y" == "640,682" ]] || fail "place $x,$y, expected 640,682 on a 1280 x 1024 screen"

pixel() { convert screen.png -format "%[hex:p{$(( x + $1 )),$(( y + $2 ))}]" info: | cut -c1-6 | tr A-F a-f; }
# Segment 1 of each bar is lit in its darkest green with its black outline.
first_segments() {
  local top
  for top in 45 72; do
    [[ $(pixel 108 $(( top + 7 ))) == 000000 ]] || { echo "outline of segment 1 at row $top"; return 1; }
    [[ $(pixel 111 $(( top + 7 ))) == 005000 ]] || { echo "green of segment 1 at row $top: $(pixel 111 $(( top + 7 )))"; return 1; }
  done
}
drawn() { import -window root screen.png && first_segments >/dev/null; }
poll 30 drawn || fail "$(first_segments)"

# The label shows this machine's total: the same pixels as the simulator draws for it.
if [[ -n "$sim" ]]; then
  total=$(( $(awk '/^MemTotal:/ {print $2}' /proc/meminfo) * 1024 ))
  printf 'memory %s %s\nstart\nadvance 20\nsnapshot %s\n' "$total" $(( total / 2 )) "$PWD/sim.png" | "$sim" >/dev/null
  convert screen.png -crop "70x9+$(( x + 28 ))+$(( y + 80 ))" +repage -alpha off label-x11.png
  convert sim.png -crop 70x9+28+80 +repage -alpha off label-sim.png
  differ=$(compare -metric AE label-x11.png label-sim.png null: 2>&1) || true
  [[ "$differ" == 0 ]] || fail "the total-memory text differs from the expected one in $differ pixels"
fi

# The corner right of the title strip is not part of the window: the root shows through.
window_at_corner=$(xdotool mousemove $(( x + 200 )) $(( y + 5 )) getmouselocation --shell | awk -F= '/WINDOW/ {print $2}')
[[ "$window_at_corner" != "$window" ]] || fail "the cut-away corner belongs to the window"

# Drag by the title strip; the place is saved at close and restored at the next start.
drag_by "$window" $(( x + 60 )) $(( y + 10 )) 100 30
read -r mx my _ <<<"$(window_geometry "$window")"

"$wm_delete" "$window"
expect_closed_and_saved "$gauge" "$XDG_CONFIG_HOME/pulsegrid/registry.reg" "$mx" "$my"

start_gauge
window=$(find_window)
read -r ax ay _ <<<"$(window_geometry "$window")"
[[ "$ax,$ay" == "$mx,$my" ]] || fail "reopened at $ax,$ay, not $mx,$my"
# This time the close hot spot at the strip's left end closes it.
viewable() { xwininfo -id "$window" | grep -q 'Map State: IsViewable'; }
poll 30 viewable || fail "the second run's window is not shown"
xdotool mousemove $(( ax + 8 )) $(( ay + 8 )) click 1
expect_closed_and_saved "$gauge" "$XDG_CONFIG_HOME/pulsegrid/registry.reg" "$ax" "$ay"
echo "ok: window $w x $h at $x,$y, L-shaped, bars on screen, dragged, saved, reopened in place, closed by its hot spot"
