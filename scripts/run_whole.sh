#!/usr/bin/env bash
# Runs every test program of a build once as a whole, in a shuffled order, to show that
# no test depends on the ones before it. The programs run side by side.
#   scripts/run_whole.sh [BUILD_DIR]     default build/test
# The seed changes from run to run and is printed; VOMPA_TEST_SEED=N replays an order.
# A program that runs for over 30 minutes is stopped and counted as failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build/test}
seed=${VOMPA_TEST_SEED:-$(( $(date +%j) * 100 + RANDOM % 100 ))}
seed=$(( (seed - 1) % 99999 + 1 ))  # the test framework takes 1..99999
list="$dir/tests/test_programs.txt"  # written by the build's configuration
[ -f "$list" ] || { echo "run_whole.sh: no $list; configure and build $dir first" >&2; exit 2; }
mapfile -t programs <"$list"
[ ${#programs[@]} -gt 0 ] || { echo "run_whole.sh: no test programs in $list" >&2; exit 2; }
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
echo "Each test program whole, shuffled with seed $seed (VOMPA_TEST_SEED=$seed replays it)"
printf '%s\n' "${programs[@]}" | xargs -P "${VOMPA_TEST_JOBS:-$(nproc)}" -I{} sh -c \
  'timeout --kill-after=10 1800 "$1" --gtest_shuffle --gtest_random_seed="$2" >"$3/$(basename "$1").log" 2>&1 || basename "$1" >>"$3/failed"' \
  sh {} "$seed" "$logs"
if [ -s "$logs/failed" ]; then
  while read -r name; do
    echo "---- $name --gtest_shuffle --gtest_random_seed=$seed"
    if ! grep -E '^\[  FAILED  \] .* \([0-9]+ ms\)$' "$logs/$name.log"; then tail -n 30 "$logs/$name.log"; fi
  done <"$logs/failed"
  echo "run_whole.sh: $(wc -l <"$logs/failed") of ${#programs[@]} test programs failed with seed $seed" >&2
  exit 1
fi
echo "All ${#programs[@]} test programs passed whole"
