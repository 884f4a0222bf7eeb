#!/usr/bin/env bash
# Builds the release program and starts the show in a window, from a folder holding
# "vompa.mod" and "chin"; the emulated PC fits the sound card (at port 240h, line 5, unless
# ULTRASND or --card says otherwise).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" run
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOMPA_TESTS=OFF -DVOMPA_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target vompa
run_dir="$root/build/release/show"
mkdir -p "$run_dir"
cp "$root/data/vompa.mod" "$root/data/chin" "$run_dir/" 2>/dev/null || true
cd "$run_dir"
exec "$root/build/release/host/vompa" "$@"
