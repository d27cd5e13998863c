#!/usr/bin/env bash
# What `cmake --install` and the .deb put on a system: exactly the program, its menu entry and
# AppStream description, its icon at every size a menu or dock asks for, its manual page,
# changelog and copyright notice; an entry and a description that validate and name the
# installed program and icon; a manual page that renders without a warning; each icon of the
# size its folder says; a .deb with the right name, version, dependencies and a stripped program
# that Debian's own checker, lintian, finds nothing wrong with.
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
app_id=example.pulsegrid.pulsegrid
expected=$({
  echo bin/pulsegrid
  echo share/applications/$app_id.desktop
  echo share/metainfo/$app_id.metainfo.xml
  echo share/man/man1/pulsegrid.1.gz
  echo share/doc/pulsegrid/changelog.gz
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

entry=$root/share/applications/$app_id.desktop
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

# The newest changelog entry is this version's.
changelog_version=$(zcat "$root/share/doc/pulsegrid/changelog.gz" | dpkg-parsechangelog -l - -S Version) ||
  fail "dpkg-parsechangelog cannot read the changelog"
[[ $changelog_version == "$version" ]] || fail "the changelog's newest entry is $changelog_version, not $version"

# The manual page, as man shows it: both formatters' checks, every warning counted.
manual=$root/share/man/man1/pulsegrid.1.gz
# groff on the terminal's device, as man uses it: the Japanese messages have no glyphs in
# PostScript's.
report=$(zcat "$manual" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff fails on the manual page: $report"
[[ -z "$report" ]] || fail "groff warns on the manual page: $report"
report=$(mandoc -T lint "$manual" 2>&1) || fail "mandoc finds fault with the manual page: $report"
[[ -z "$report" ]] || fail "mandoc warns on the manual page: $report"
zcat "$manual" | grep -q "^\.TH PULSEGRID 1 .*\"Pulsegrid $version\"" || fail "the manual page does not name version $version"

# The AppStream description: valid, and naming the menu entry and the program as installed.
metainfo=$root/share/metainfo/$app_id.metainfo.xml
report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli rejects the description: $report"
! grep -E '^[EW]: ' <<<"$report" || fail "appstreamcli warns on the description: $report"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the description's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
  fail "the description does not launch $(basename "$entry")"
binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
[[ -n $binary && -x $root/bin/$binary ]] || fail "the description provides '$binary', which is not installed"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the description's newest release is not $version"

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
for lib in libc6 libx11-6 libx11-xcb1 libxcb1 libxft2 libdbus-1-3; do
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
# Debian's checker, its default profile: any error or warning fails (it says when it runs as root
# on standard error, which is no finding).
lintian_report=$(lintian --fail-on error,warning "$deb" 2>"$work/lintian.err") ||
  fail "lintian finds fault with the .deb:"$'\n'"$lintian_report$(cat "$work/lintian.err")"
[[ -z "$lintian_report" ]] || fail "lintian reports:"$'\n'"$lintian_report"
echo "ok: $(basename "$deb")"
