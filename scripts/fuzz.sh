#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for SECONDS (60 unless given),
# starting from its seeds (fuzz/corpus/TARGET) and its past findings (fuzz/regressions/TARGET).
#   scripts/fuzz.sh [SECONDS [TARGET...]]
# What a run adds to the corpus stays in build/fuzz/corpus/TARGET; an input that breaks a
# rule, crashes or hangs is written to build/fuzz/findings/TARGET/ and the script fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" fuzz
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(module chin ultrasnd card_ports pc_ports)

dir="$root/build/fuzz"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DVOMPA_FUZZ=ON -DVOMPA_TESTS=OFF -DVOMPA_BENCH=OFF -DVOMPA_WINDOW=OFF >/dev/null
cmake --build "$dir" -j "$jobs" --target "${targets[@]/#/fuzz_}"

failed=0
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "$dir/findings/$t"
  inputs=("$dir/corpus/$t" "$root/fuzz/corpus/$t")
  [ -d "$root/fuzz/regressions/$t" ] && inputs+=("$root/fuzz/regressions/$t")
  log="$dir/findings/$t.log"
  if "$dir/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$dir/findings/$t/" "${inputs[@]}" >"$log" 2>&1; then
    result="no finding"
  else
    result="FINDING: $(grep -m1 -E 'fuzz: broken|ERROR:' "$log" || echo 'see the log'); input in build/fuzz/findings/$t/"
    failed=1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -1)
  cover=$(grep -oE 'cov: [0-9]+' "$log" | tail -1)
  echo "fuzz $t: ${runs:-?} executions in ${seconds} s, ${cover:-cov: ?}, $result"
done
if [ "$failed" -ne 0 ]; then
  echo "A finding: fix it, then keep its input in fuzz/regressions/TARGET/ (the tests replay it)." >&2
fi
exit "$failed"
