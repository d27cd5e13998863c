#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS on a working copy of its
# seeds. A finding stops the run and is left in OUT/crashes; once fixed, it goes into
# tests/fuzz/corpus/<target> so that every test run replays it.
set -euo pipefail

out=${1:?usage: fuzz.sh OUT SECONDS}
seconds=${2:?usage: fuzz.sh OUT SECONDS}
src=$(cd "$(dirname "$0")/.." && pwd)

cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPULSEGRID_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
targets=(regtext strtodate bmp dbuswire)
cmake --build "$out" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$out/crashes"
export UBSAN_OPTIONS=print_stacktrace=1
for t in "${targets[@]}"; do
  work="$out/corpus/$t"
  mkdir -p "$work"
  echo "== fuzz_$t for ${seconds}s"
  if ! "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=1024 \
       -print_final_stats=1 -artifact_prefix="$out/crashes/$t-" "$work" "$src/tests/fuzz/corpus/$t" \
       2>"$out/$t.log"; then
    tail -40 "$out/$t.log" >&2
    echo "fuzz_$t found an input that breaks it: $(ls -t "$out/crashes/$t-"* | head -1)" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$out/$t.log" | sed 's/^/  /'
  echo "  corpus: $(ls "$work" | wc -l) inputs"
done
