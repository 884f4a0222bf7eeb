#!/usr/bin/env bash
# Writes the stored expected outputs anew: the whole show's trace, sound and part pictures
# (tests/show/golden) and the module's tick trace (tests/music/golden). Run it only after a
# deliberate change to a picture, the module or the card, then look at `git diff` and the
# pictures before committing, and say in the commit why the change is right.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/test"
"$root/scripts/setup.sh" test
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --target test_show tick_trace
VOMPA_REGENERATE_GOLDEN=1 "$dir/tests/test_show" --gtest_filter='StoredShow.*'
"$dir/tools/tick_trace" "$root/data" "$root/tests/music/golden/vompa_ticks.txt"
git -C "$root" status --short -- tests/show/golden tests/music/golden
