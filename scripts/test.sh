#!/usr/bin/env bash
# Builds everything (program, tools, tests, benchmarks) and runs the whole test suite.
#   scripts/test.sh            the normal build, in build/test
#   scripts/test.sh sanitize   with AddressSanitizer and UndefinedBehaviorSanitizer, in build/sanitize
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
kind=${1:-normal}
if [ "$kind" = sanitize ]; then
  dir="$root/build/sanitize"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOMPA_SANITIZE=ON -DVOMPA_BENCH=OFF -DVOMPA_WERROR=ON >/dev/null
  export ASAN_OPTIONS=detect_leaks=0
else
  dir="$root/build/test"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOMPA_WERROR=ON >/dev/null
fi
cmake --build "$dir"
jobs=$(nproc)
ctest --test-dir "$dir" -j "$jobs" --output-on-failure
