#!/usr/bin/env bash
# The Windows .zip, made from two stand-in programs: each lands in the folder named for its kind,
# the read-me carries the version and Windows line ends, nothing else is inside, and a missing
# program fails the run without leaving a .zip behind.
#   windows_zip_test.sh <WindowsZip.cmake> <read-me> <work dir> <cmake>
set -euo pipefail
script=$1 readme=$2 work=$3 cmake=$4

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/programs/i686" "$work/programs/x86_64" "$work/out" "$work/unpacked"
echo 32-bit >"$work/programs/i686/pulsegrid.exe"
echo 64-bit >"$work/programs/x86_64/pulsegrid.exe"

make_zip() {
  "$cmake" -DVERSION=1.2.3.4 -DPROGRAMS="$work/programs" -DREADME="$readme" -DOUTPUT="$work/out" \
    -P "$script" >"$work/zip.log" 2>&1
}

make_zip || fail "WindowsZip.cmake failed:"$'\n'"$(cat "$work/zip.log")"
zip=$work/out/pulsegrid-1.2.3.4-windows.zip
[[ -f $zip ]] || fail "no $zip"
[[ $(ls -A "$work/out") == "$(basename "$zip")" ]] || fail "left more than the .zip: $(ls -A "$work/out")"

listed=$(cd "$work/unpacked" && "$cmake" -E tar tf "$zip" | grep -v '/$' | sort)
expected='pulsegrid-1.2.3.4-windows/README.txt
pulsegrid-1.2.3.4-windows/win32/pulsegrid.exe
pulsegrid-1.2.3.4-windows/win64/pulsegrid.exe'
[[ "$listed" == "$expected" ]] || fail "the .zip holds:"$'\n'"$listed"

(cd "$work/unpacked" && "$cmake" -E tar xf "$zip")
top=$work/unpacked/pulsegrid-1.2.3.4-windows
[[ $(cat "$top/win32/pulsegrid.exe") == 32-bit ]] || fail "win32/ does not hold the 32-bit program"
[[ $(cat "$top/win64/pulsegrid.exe") == 64-bit ]] || fail "win64/ does not hold the 64-bit program"
grep -q 'Pulsegrid 1\.2\.3\.4 ' "$top/README.txt" || fail "README.txt lacks the version"
lines=$(wc -l <"$top/README.txt")
crlf=$(grep -c $'\r$' "$top/README.txt" || true)
[[ $lines -gt 0 && $crlf -eq $lines ]] || fail "README.txt has $crlf Windows line ends in $lines lines"

rm "$work/programs/i686/pulsegrid.exe"
if make_zip; then fail "a missing 32-bit program was not reported"; fi
message=$(tr -s ' \n' ' ' <"$work/zip.log")  # CMake wraps its messages
[[ $message == *"i686/pulsegrid.exe is missing"* ]] || fail "unclear error: $message"
[[ ! -e $zip ]] || fail "an old .zip survived a failed run"
echo ok
