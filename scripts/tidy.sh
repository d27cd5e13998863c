#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over every source file of the Linux build and
# of the Windows builds (whose compile databases scripts/windows.sh leaves), and fails on any
# finding.
#   scripts/tidy.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
root=$PWD
status=0
for dir in "$build" build-win32 build-win64; do
  [[ -f "$dir/compile_commands.json" ]] || { [[ $dir == "$build" ]] && { echo "no $dir/compile_commands.json" >&2; exit 1; }; continue; }
  echo "clang-tidy over $dir ..." >&2
  # Our own sources only, each once: the sanitized builds compile many of them again with
  # other flags, which would only repeat the same findings.
  mkdir -p "$dir/tidy"
  python3 - "$dir/compile_commands.json" "$dir/tidy/compile_commands.json" "$root" <<'PY'
import json, os, re, sys
source, target, root = sys.argv[1:]
ours = re.compile(re.escape(root) + r"/(app|bench|components|platform|tests|toolkit|tools)/")
unity = re.compile(r".*/Unity/unity_[^/]*\.(c|cxx)$")

# A unity build compiles its batches, not the sources: each source it includes gets the batch's
# command.
def sources(entry):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if not unity.match(path):
        yield path, entry
        return
    for line in open(path):
        included = re.match(r'#include "(.*)"', line)
        if included:
            real = included.group(1)
            yield os.path.normpath(real), dict(entry, file=real, command=entry["command"].replace(entry["file"], real))

entries = [pair for entry in json.load(open(source)) for pair in sources(entry)]
kept = {}
for path, entry in entries:
    sanitized = "-fsanitize" in entry.get("command", "")
    if ours.match(path) and (path not in kept or (kept[path][0] and not sanitized)):
        kept[path] = (sanitized, entry)
json.dump([entry for _, entry in kept.values()], open(target, "w"), indent=1)
PY
  # clang reads the cross builds' commands as mingw's, given the target and g++'s own headers.
  extra=()
  case $dir in
    build-win32) triple=i686-w64-mingw32 ;;
    build-win64) triple=x86_64-w64-mingw32 ;;
    *) triple= ;;
  esac
  if [[ -n $triple ]]; then
    cxx=$(ls -d /usr/lib/gcc/$triple/*-posix/include/c++ | head -n 1)
    extra=(-extra-arg=--target=$triple -extra-arg=-isystem$cxx -extra-arg=-isystem$cxx/$triple
           -extra-arg=-isystem$cxx/backward)
  fi
  run-clang-tidy -quiet -p "$dir/tidy" -j "$(nproc)" "${extra[@]}" >"$dir/tidy.log" 2>&1 || status=1
  sed "s/\x1b\[[0-9;]*m//g" "$dir/tidy.log" | grep -E 'warning:|error:' | sort -u || true
done
exit $status
