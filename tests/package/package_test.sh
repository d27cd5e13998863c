#!/usr/bin/env bash
# What `cmake --install` and the .deb put on a system: exactly the program, its menu entry and
# its icon; an entry that validates and names the installed program and icon; an icon of the
# size its folder says; a .deb with the right name, version, dependencies and a stripped program.
#   package_test.sh <build dir> <work dir> <version> <cmake> <cpack>
set -euo pipefail
build=$1 work=$2 version=$3 cmake=$4 cpack=$5

fail() { echo "FAIL: $*" >&2; exit 1; }

# Prints "width height" of a PNG, read from its header; fails on anything else.
png_size() {  # file
  local head
  head=$(od -An -tx1 -N24 "$1" | tr -d ' \n')
  [[ ${head:0:16} == 89504e470d0a1a0a && ${head:24:8} == 49484452 ]] || return 1
  echo "$((16#${head:32:8})) $((16#${head:40:8}))"
}

expected='bin/pulsegrid
share/applications/pulsegrid.desktop
share/icons/hicolor/32x32/apps/pulsegrid.png'

rm -rf "$work"
mkdir -p "$work"
root=$work/root

"$cmake" --install "$build" --prefix "$root" >"$work/install.log"
installed=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
[[ "$installed" == "$expected" ]] ||
  fail "installed files differ from the expected ones:"$'\n'"$(diff <(echo "$expected") <(echo "$installed") || true)"
[[ -x $root/bin/pulsegrid ]] || fail "bin/pulsegrid is not executable"

entry=$root/share/applications/pulsegrid.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects the entry: $report"
[[ -z "$report" ]] || fail "desktop-file-validate warns: $report"
exec_name=$(sed -n 's/^Exec=//p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[[ -x $root/bin/$exec_name ]] || fail "Exec=$exec_name is not the installed program"

icon=$(find "$root/share/icons" -name "$icon_name.png")
[[ -n "$icon" ]] || fail "no installed icon named $icon_name.png"
folder=$(basename "$(dirname "$(dirname "$icon")")")
size=$(png_size "$icon") || fail "$icon is not a PNG"
[[ "$size" == "${folder%x*} ${folder#*x}" ]] || fail "icon is $size pixels but sits in $folder"

# The .deb, made in the work folder so that build/ keeps only what `make package` left there.
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed:"$'\n'"$(cat "$work/cpack.log")"
debs=("$work"/deb/*.deb)
[[ ${#debs[@]} -eq 1 ]] || fail "expected one .deb, found: ${debs[*]}"
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "pulsegrid_${version}_$arch.deb" ]] || fail "unexpected name $(basename "$deb")"

packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
[[ "$packaged" == "$expected" ]] ||
  fail "the .deb holds other files than /usr/ and the expected ones:"$'\n'"$packaged"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == pulsegrid ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), project is $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
for key in Maintainer Description Section; do
  [[ -n $(field $key) ]] || fail "no $key field"
done
depends=$(field Depends)
for lib in libc6 libx11-6 libxext6 libxinerama1 libxrandr2 libxft2; do
  [[ ",$depends," =~ [,\ ]$lib[\ ,] ]] || fail "Depends lacks $lib: $depends"
done

dpkg-deb -x "$deb" "$work/deb/root"
sections=$(readelf -S "$work/deb/root/usr/bin/pulsegrid")
[[ $sections != *.debug_info* ]] || fail "the packaged program is not stripped"
echo "ok: $(basename "$deb")"
