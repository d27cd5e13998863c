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
start_xvfb 0
gauge=
cleanup() { [[ -n "$gauge" ]] && kill "$gauge" 2>/dev/null; kill "$xvfb" 2>/dev/null || true; }
trap cleanup EXIT

# A private config folder: the test never touches the user's saved position.
export XDG_CONFIG_HOME=$work/config
rm -rf "$XDG_CONFIG_HOME"
"$program" &
gauge=$!

window=$(find_window)
read -r x y w h <<<"$(window_geometry "$window")"
[[ "$w x $h" == "274 x 112" ]] || fail "size $w x $h"
[[ "$x,$y" == "640,682" ]] || fail "place $x,$y, expected 640,682 on a 1280 x 1024 screen"

sleep 0.3  # let the first frame reach the screen
import -window root screen.png
pixel() { convert screen.png -format "%[hex:p{$(( x + $1 )),$(( y + $2 ))}]" info: | cut -c1-6 | tr A-F a-f; }
# Segment 1 of each bar is lit in its darkest green with its black outline.
for top in 45 72; do
  [[ $(pixel 108 $(( top + 7 ))) == 000000 ]] || fail "outline of segment 1 at row $top"
  [[ $(pixel 111 $(( top + 7 ))) == 005000 ]] || fail "green of segment 1 at row $top: $(pixel 111 $(( top + 7 )))"
done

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

"$program" &
gauge=$!
window=$(find_window)
read -r ax ay _ <<<"$(window_geometry "$window")"
[[ "$ax,$ay" == "$mx,$my" ]] || fail "reopened at $ax,$ay, not $mx,$my"
# This time the close hot spot at the strip's left end closes it.
xdotool mousemove $(( ax + 8 )) $(( ay + 8 )); sleep 0.2
xdotool click 1
for _ in $(seq 100); do kill -0 "$gauge" 2>/dev/null || break; sleep 0.05; done
wait "$gauge" || fail "second run's exit code"
gauge=
echo "ok: window $w x $h at $x,$y, L-shaped, bars on screen, dragged, saved, reopened in place, closed by its hot spot"
