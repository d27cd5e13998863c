#!/usr/bin/env bash
# What `cmake --install` and the .deb put on a system: exactly the program, its menu entry, its
# icon at every size a menu or dock asks for and the copyright notice; an entry that validates
# and names the installed program and icon; each icon of the size its folder says; a .deb with
# the right name, version, dependencies and a stripped program.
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

icon_sizes=(16 22 24 32 48 64 128 256)
expected=$({
  echo bin/pulsegrid
  echo share/applications/pulsegrid.desktop
  echo share/doc/pulsegrid/copyright
  for size in "${icon_sizes[@]}"; do echo "share/icons/hicolor/${size}x$size/apps/pulsegrid.png"; done
} | sort)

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

for size in "${icon_sizes[@]}"; do
  icon=$root/share/icons/hicolor/${size}x$size/apps/$icon_name.png
  [[ -f "$icon" ]] || fail "no installed icon named $icon_name.png at $size pixels"
  actual=$(png_size "$icon") || fail "$icon is not a PNG"
  [[ "$actual" == "$size $size" ]] || fail "the icon in ${size}x$size is $actual pixels"
done
copyright=$root/share/doc/pulsegrid/copyright
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "the copyright file is not in Debian's machine-readable format"
grep -q '^Copyright: .' "$copyright" || fail "the copyright file names no holder"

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
# It carries its own C++ runtime and needs no maths library: every library it loads costs
# memory in every run, and these would keep it above its 4 MB.
needed=$(readelf -d "$work/deb/root/usr/bin/pulsegrid" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p' | tr '\n' ' ')
[[ -n $needed ]] || fail "readelf lists no library the program needs"
for lib in libm.so libstdc++.so libgcc_s.so; do
  [[ $needed != *"$lib"* ]] || fail "the packaged program loads $lib: $needed"
done
echo "ok: $(basename "$deb")"
