#!/usr/bin/env bash
# What the two Windows programs declare, read from the files as Windows reads them: every
# resource in Japanese (1041); the manifest (asInvoker, Windows 7 to 11, Common Controls 6, DPI aware per
# monitor); the icon in 16, 24, 32, 48 and 256 pixels, the 256 one as PNG; the version block with
# its company and copyright; a GUI subsystem of version 6.0; only the basic system libraries
# imported; the 32-bit one large-address-aware;
# no symbols left in either. The Windows .zip made from them carries them as they are.
#   windows_exe_test.sh <32-bit pulsegrid.exe> <64-bit pulsegrid.exe> <work dir> <WindowsZip.cmake>
#                       <read-me> <cmake>
# The programs lie in <dir>/i686/ and <dir>/x86_64/, as scripts/windows.sh leaves them.
set -euo pipefail
exe32=${1:?32-bit pulsegrid.exe} exe64=${2:?64-bit pulsegrid.exe} work=${3:?work dir}
zipscript=${4:?WindowsZip.cmake} readme=${5:?read-me} cmake=${6:?cmake}

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in wrestool icotool; do
  command -v $tool >/dev/null || fail "$tool is missing (Debian package icoutils)"
done
rm -rf "$work"
mkdir -p "$work"

check() {  # exe bits objdump
  local exe=$1 bits=$2 objdump=$3 dir=$work/$2 langs manifest guid sizes strings headers
  [[ -f $exe ]] || fail "$exe is missing: build it with make windows"
  mkdir -p "$dir"

  # --type=... --name=... --language=... per resource
  wrestool -l "$exe" >"$dir/resources.txt"
  [[ -s $dir/resources.txt ]] || fail "$bits-bit: no resources"
  langs=$(grep -o -- '--language=[0-9]*' "$dir/resources.txt" | sort -u | tr '\n' ' ')
  [[ $langs == "--language=1041 " ]] || fail "$bits-bit: resource languages $langs, not 1041 alone"

  wrestool -x --raw --type=24 --name=1 "$exe" >"$dir/manifest.xml"
  manifest=$(tr -d '\r\n' <"$dir/manifest.xml")
  [[ $manifest == *'<requestedExecutionLevel level="asInvoker"'* ]] || fail "$bits-bit: the manifest does not ask for asInvoker"
  # Windows 7, 8, 8.1, 10 and 11.
  for guid in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
              1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    [[ $manifest == *"<supportedOS Id=\"{$guid}\"/>"* ]] || fail "$bits-bit: the manifest lacks supportedOS $guid"
  done
  [[ $manifest =~ name=\"Microsoft.Windows.Common-Controls\"\ version=\"6.0.0.0\" ]] ||
    fail "$bits-bit: the manifest does not ask for Common Controls 6"
  [[ $manifest =~ \<dpiAware[^\>]*\>true\</dpiAware\> ]] || fail "$bits-bit: the manifest does not declare dpiAware true"
  [[ $manifest =~ \<dpiAwareness[^\>]*\>PerMonitorV2\</dpiAwareness\> ]] ||
    fail "$bits-bit: the manifest does not declare PerMonitorV2 awareness"

  wrestool -x --type=group_icon "$exe" >"$dir/icon.ico"
  sizes=$(icotool -l "$dir/icon.ico" | sed -E 's/.*--width=([0-9]+) --height=([0-9]+) --bit-depth=([0-9]+).*/\1x\2x\3/' | tr '\n' ' ')
  [[ $sizes == "16x16x8 24x24x8 32x32x8 48x48x8 256x256x32 " ]] || fail "$bits-bit: icon images $sizes"
  # The 256 one as the .ico holds it: PNG, not a bitmap.
  wrestool -x --raw --type=icon --name=5 "$exe" >"$dir/icon5.raw"
  [[ $(head -c 4 "$dir/icon5.raw" | od -An -tx1 | tr -d ' \n') == 89504e47 ]] ||
    fail "$bits-bit: the 256-pixel icon is not stored as PNG"

  wrestool -x --raw --type=version "$exe" | iconv -f UTF-16LE -t UTF-8 -c | tr -d '\0' >"$dir/version.txt" || true
  strings=$(tr -d '\r' <"$dir/version.txt")
  for pair in CompanyName:tarnwick "LegalCopyright:Copyright (C) tarnwick" FileVersion:2.0.0.56 ProductVersion:2.0.0.56 \
              StringFileInfo:041103A4; do
    [[ $strings == *"${pair%%:*}"*"${pair#*:}"* ]] || fail "$bits-bit: the version block lacks ${pair%%:*} ${pair#*:}"
  done

  headers=$("$objdump" -p "$exe")
  grep -q 'MajorSubsystemVersion[[:space:]]*6$' <<<"$headers" || fail "$bits-bit: subsystem major version is not 6"
  grep -q 'MinorSubsystemVersion[[:space:]]*0$' <<<"$headers" || fail "$bits-bit: subsystem minor version is not 0"
  grep -q 'Subsystem[[:space:]]*00000002' <<<"$headers" || fail "$bits-bit: not a GUI program"
  if [[ $bits == 32 ]]; then
    grep -q 'large address aware' <<<"$headers" || fail "32-bit: not large-address-aware"
  fi
  # Only the system's basic libraries at start: COM and MSAA come when a screen reader asks.
  imports=$(grep -o 'DLL Name: .*' <<<"$headers" | cut -d' ' -f3 | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
  [[ $imports == "ADVAPI32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL " ]] ||
    fail "$bits-bit: imports $imports"
  [[ $("$objdump" -t "$exe" | grep -c '^\[') == 0 ]] || fail "$bits-bit: symbols left in the program"
  ! "$objdump" -h "$exe" | grep -q '\.debug_' || fail "$bits-bit: debug sections left in the program"
  echo "$bits-bit: resources in 1041, manifest, icons $sizes, version block, headers, stripped"
}

check "$exe32" 32 i686-w64-mingw32-objdump
check "$exe64" 64 x86_64-w64-mingw32-objdump

programs=$(dirname "$(dirname "$exe64")")
[[ $exe32 -ef $programs/i686/pulsegrid.exe ]] || fail "$exe32 is not $programs/i686/pulsegrid.exe"
mkdir -p "$work/zip" "$work/unzipped"
"$cmake" -DVERSION=0 -DPROGRAMS="$programs" -DREADME="$readme" -DOUTPUT="$work/zip" -P "$zipscript" >"$work/zip.log" 2>&1 ||
  fail "the .zip could not be made (see $work/zip.log)"
(cd "$work/unzipped" && "$cmake" -E tar xf "$work/zip/pulsegrid-0-windows.zip")
cmp -s "$exe32" "$work/unzipped/pulsegrid-0-windows/win32/pulsegrid.exe" || fail "the .zip's 32-bit program is not the checked one"
cmp -s "$exe64" "$work/unzipped/pulsegrid-0-windows/win64/pulsegrid.exe" || fail "the .zip's 64-bit program is not the checked one"
echo "the .zip carries both programs as checked"
echo ok
