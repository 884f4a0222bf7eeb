#!/usr/bin/env bash
# Runs the show with the card twice, headless (virtual time) and in the window host (real
# time, under a virtual X display, sound to SDL's dummy driver), and prints how far the
# window's trace and sound are from the headless ones: when each picture first appears,
# the large sample steps (above 8000, the clicks a voice restarted without its ramp makes),
# and the correlation of the two sounds, aligned at their first sample, in every second.
# The whole show takes about 150 s of real time. Not a test: the figures depend on the
# machine's load.
#   scripts/compare_window_headless.sh [path/to/vompa] [frames]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
vompa=$(realpath "${1:-$root/build/test/host/vompa}")
frames=${2:-}
limit=()
[ -n "$frames" ] && limit=(--max-frames "$frames")
dir=$(mktemp -d)
# The window's first start waits on its notice about flashing: these runs have seen it.
export XDG_STATE_HOME="$dir/state"
mkdir -p "$XDG_STATE_HOME/vompa" && : >"$XDG_STATE_HOME/vompa/flash-notice-seen"
trap 'rm -rf "$dir"' EXIT
cp "$root/data/vompa.mod" "$root/data/chin" "$dir/"
cd "$dir"
export ULTRASND=240,1,1,5
"$vompa" --headless --trace headless.txt --wav headless.wav "${limit[@]}" >/dev/null 2>&1 || true
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/time -f "cpu %U %S %e" \
  "$vompa" --trace window.txt --wav window.wav --stats "${limit[@]}" >/dev/null 2>window_err.txt || true
grep -E "presented" window_err.txt || true
awk '/^cpu/ { printf "window processor use: %.1f%% of one core (user %.2f s + system %.2f s over %.2f s)\n", ($2 + $3) * 100 / $4, $2, $3, $4 }' window_err.txt
python3 - <<'PY'
import array, collections, math, sys, wave

def trace(path):
    rows = [line.split() for line in open(path)]
    first = {}
    for r in rows:
        first.setdefault((r[4], r[5]), int(r[0]))
    graphics = next((int(r[0]) for r in rows if r[1] == "19"), None)
    return rows, first, graphics

h_rows, h_first, h_graphics = trace("headless.txt")
w_rows, w_first, w_graphics = trace("window.txt")
same = sum(1 for a, b in zip(h_rows, w_rows) if a == b)
print(f"trace: {len(h_rows)} retraces headless, {len(w_rows)} in the window, {same} lines alike")
print(f"mode 13h from retrace {h_graphics} headless, {w_graphics} in the window")
offsets = collections.Counter(w_first[k] - f for k, f in h_first.items() if k in w_first)
missing = sum(1 for k in h_first if k not in w_first)
print(f"first appearance of {len(h_first)} pictures, window minus headless (retraces: count): "
      f"{dict(sorted(offsets.items()))}, {missing} never shown in the window")

def sound(path):
    with wave.open(path, "rb") as w:
        rate = w.getframerate()
        a = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder == "big":
        a.byteswap()
    return rate, a

def steps(a, limit=8000):
    count, last = 0, -10
    for i in range(2, len(a)):
        if abs(a[i] - a[i - 2]) > limit:
            if i // 2 > last + 1:
                count += 1
            last = i // 2
    return count

def first_sample(a):
    return next((i // 2 for i, v in enumerate(a) if v), 0)

rate, h = sound("headless.wav")
_, w = sound("window.wav")
print(f"large sample steps (> 8000): {steps(h)} headless, {steps(w)} in the window")
differing = sum(1 for x, y in zip(h, w) if x != y) + abs(len(h) - len(w))
print(f"sound: {len(h) // 2} frames headless, {len(w) // 2} in the window, {differing} samples differ")
fh, fw = first_sample(h), first_sample(w)
print(f"first sample at frame {fh} headless, {fw} in the window")
h, w = h[2 * fh:], w[2 * fw:]
seconds = min(len(h), len(w)) // (2 * rate)
worst, low = 1.0, []
for s in range(seconds):
    a, b = h[2 * s * rate:2 * (s + 1) * rate], w[2 * s * rate:2 * (s + 1) * rate]
    n, sa, sb = len(a), sum(a), sum(b)
    va = sum(x * x for x in a) - sa * sa / n
    vb = sum(y * y for y in b) - sb * sb / n
    cov = sum(x * y for x, y in zip(a, b)) - sa * sb / n
    c = cov / math.sqrt(va * vb) if va > 0 and vb > 0 else float(va == vb)
    worst = min(worst, c)
    if c < 0.99:
        low.append(f"{s}: {c:.4f}")
print(f"correlation over {seconds} s: worst {worst:.4f}; seconds below 0.99: {len(low)} {' '.join(low)}")
PY
