#!/usr/bin/env bash
# The real X11 program's memory bar follows a real change of the available memory: a tenth of
# it (at most 2 GiB) taken and touched, then freed, each shown within a second.
set -euo pipefail
program=$1
work=$2
follow=$3
mkdir -p "$work"
cd "$work"

source "$(dirname "$(realpath "$0")")/x11_lib.sh"
start_xvfb
end_both_on_exit
export XDG_CONFIG_HOME=$work/config

start_gauge
read -r x y _ <<<"$(window_geometry "$(find_window)")"
"$follow" "$x" "$y"
check_gauge_log
echo "ok"
