#!/usr/bin/env bash
# Measures the window host in real time under a virtual X display for about 10 s: the
# frames it presented per second (the emulated rate is 70.086) and the processor time
# the process used, as a share of one core. Not a test: the figures depend on the machine.
#   scripts/measure_realtime.sh [path/to/vompa]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
vompa=$(realpath "${1:-$root/build/test/host/vompa}")
dir=$(mktemp -d)
# The window's first start waits on its notice about flashing: these runs have seen it.
export XDG_STATE_HOME="$dir/state"
mkdir -p "$XDG_STATE_HOME/vompa" && : >"$XDG_STATE_HOME/vompa/flash-notice-seen"
cp "$root/data/vompa.mod" "$root/data/chin" "$dir/" 2>/dev/null || true
cd "$dir"
# 701 retraces take 10.0 s; without ULTRASND the show waits at its first music cue.
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" \
  /usr/bin/time -f "cpu %U %S %e" "$vompa" --esc-at-frame 701 --stats >/dev/null 2>stderr.txt || true
grep -E "presented" stderr.txt
awk '/^cpu/ { printf "processor use: %.1f%% of one core (user %.2f s + system %.2f s over %.2f s)\n", ($2 + $3) * 100 / $4, $2, $3, $4 }' stderr.txt
rm -rf "$dir"
