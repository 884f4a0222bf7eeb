#!/usr/bin/env bash
# Measures our player against a reference player on a module of ours. The module is
# rendered with Debian's openmpt123 and with our player and card (tools/play_module: the
# show's own music path, interrupt-driven, in virtual time), whole and one channel at a
# time (copies of the module with the other channels' notes removed; their B, D and F
# commands stay so that the rows keep their timing). It reports:
#   - row onsets: for every row on which a channel starts a note at once, the onset of
#     that channel's solo render in each player (the steepest rise of its loudness, 0.25 ms
#     steps refined between steps), against the row's tick count. Our onsets are compared
#     with the moments our log gives; the reference's with a tick grid fitted to them
#     (offset and tick length), since each player counts ticks at its own rate: ours in the
#     card timer's 320 us steps, the reference at about 2.5 / tempo seconds;
#   - the level (RMS and peak, dBFS) of each whole render.
# A measurement, not a test: the two players differ by design in places. Our card timer
# ticks in whole 320 us steps (19.2 ms at tempo 132, against the reference's 18.93 ms), so
# the song runs longer; and our voice control ramps a restarted voice down to silence
# before its new note, where the reference fades across, so a note that restarts a
# still-sounding sample rises clearly only in ours.
#
#   tools/compare_reference.sh [BUILD_DIR] [MODULE] [OUT]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build/test}")
module=${2:-$here/data/vompa.mod}
out=${3:-/tmp/vompa_reference}
command -v openmpt123 >/dev/null || { echo "compare_reference: openmpt123 is missing (apt-get install openmpt123)" >&2; exit 1; }
[ -x "$build/tools/play_module" ] || { echo "compare_reference: build $build/tools/play_module first" >&2; exit 1; }

render() {  # FOLDER holding vompa.mod
    "$build/tools/play_module" "$1" "$1/ours.wav" "$1/rows.txt"
    (cd "$1" && openmpt123 --quiet --render --force --samplerate 44100 --no-float --dither 0 vompa.mod >/dev/null &&
        mv vompa.mod.wav reference.wav)
}

mkdir -p "$out/whole"
cp "$module" "$out/whole/vompa.mod"
python3 - "$out" <<'PY'
import os, sys
out = sys.argv[1]
d = open(f"{out}/whole/vompa.mod", "rb").read()
patterns = max(d[952:1080]) + 1
for solo in range(4):
    m = bytearray(d)
    for cell in range(patterns * 256):
        o = 1084 + cell * 4
        if cell % 4 == solo or o + 4 > len(m): continue
        effect = m[o + 2] & 15
        m[o:o + 4] = bytes([0, 0, effect, m[o + 3]]) if effect in (0xB, 0xD, 0xF) else bytes(4)
    os.makedirs(f"{out}/solo{solo}", exist_ok=True)
    open(f"{out}/solo{solo}/vompa.mod", "wb").write(m)
PY
for dir in "$out"/whole "$out"/solo0 "$out"/solo1 "$out"/solo2 "$out"/solo3; do render "$dir"; done

python3 - "$out" <<'PY'
import array, math, sys, wave
out = sys.argv[1]
HOP = 11                 # samples per loudness step: 0.25 ms at 44.1 kHz
STEP = HOP / 44100
CRISP = 1.5              # rise of the log loudness over 0.5 ms that counts as an onset

def read(path):
    with wave.open(path) as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 2 and w.getframerate() == 44100, path
        return array.array('h', w.readframes(w.getnframes()))

def mono(data):
    return [abs(data[i] + data[i + 1]) for i in range(0, len(data) - 1, 2)]

def rise(data):
    m = mono(data)
    loud = [math.log(sum(m[k:k + HOP]) + 200) for k in range(0, len(m) - HOP, HOP)]
    return [max(0.0, loud[k] - loud[k - 2]) if k >= 2 else 0.0 for k in range(len(loud))]

def onset(r, centre, before, after):
    """The steepest rise near `centre` (seconds): its time and strength."""
    lo, hi = max(1, round((centre - before) / STEP)), min(len(r) - 2, round((centre + after) / STEP))
    if hi <= lo: return None, 0
    k = max(range(lo, hi + 1), key=lambda i: r[i])
    left, mid, right = r[k - 1], r[k], r[k + 1]
    curve = left - 2 * mid + right
    return (k + (0.5 * (left - right) / curve if curve < 0 else 0)) * STEP, mid

def onset_near(r, centre, half):
    """The clear rise nearest to `centre` within `half` seconds either side (a sustained
    note's own loudness ripple also rises, so the strongest rise is not always the onset)."""
    lo, hi = max(1, round((centre - half) / STEP)), min(len(r) - 2, round((centre + half) / STEP))
    peaks = [k for k in range(lo, hi + 1) if r[k] >= CRISP and r[k] >= r[k - 1] and r[k] >= r[k + 1]]
    if not peaks: return None, 0
    k = min(peaks, key=lambda i: abs(i * STEP - centre))
    left, mid, right = r[k - 1], r[k], r[k + 1]
    curve = left - 2 * mid + right
    return (k + (0.5 * (left - right) / curve if curve < 0 else 0)) * STEP, mid

module = open(f"{out}/whole/vompa.mod", "rb").read()
def effect_of(pattern, row, channel):
    o = 1084 + pattern * 1024 + row * 16 + channel * 4
    return f"{module[o + 2] & 15:X}{module[o + 3]:02X}" if o + 4 <= len(module) else "---"

# Every note start at once, with our onset and the reference's rise function.
events = []   # (nominal reference time, channel, position, row, our onset - log)
rises = {}
for ch in range(4):
    ours, rises[ch] = rise(read(f"{out}/solo{ch}/ours.wav")), rise(read(f"{out}/solo{ch}/reference.wav"))
    nominal = 0.0
    for line in open(f"{out}/solo{ch}/rows.txt"):
        t, pos, row, notes, speed, tempo = line.split()
        t, pos, row, notes, speed, tempo = float(t), int(pos), int(row), int(notes), int(speed), int(tempo)
        if notes >> ch & 1:
            to, so = onset(ours, t, 0.5e-3, 3e-3)
            if so >= CRISP: events.append((nominal, ch, pos, row, to - t))
        nominal += speed * 2.5 / tempo
events.sort()

def fit(points):
    n = len(points); sx = sum(x for x, _ in points); sy = sum(y for _, y in points)
    sxx = sum(x * x for x, _ in points); sxy = sum(x * y for x, y in points)
    if n < 2 or n * sxx == sx * sx: return 1.0, sy / n if n else 0.0
    scale = (n * sxy - sx * sy) / (n * sxx - sx * sx)
    return scale, (sy - scale * sx) / n

# The reference's tick grid, followed through the song: each onset is looked for where the
# grid fitted so far puts it, and the grid is refitted as onsets are found.
scale, offset, points = 1.0, 0.0, []
for nominal, ch, *_ in events:
    tr, sr = onset(rises[ch], offset + scale * nominal, 3e-3, 3e-3)
    if sr >= CRISP:
        points.append((nominal, tr))
        if len(points) % 10 == 0: scale, offset = fit(points)
for _ in range(3):  # without the onsets the grid does not explain
    scale, offset = fit([p for p in points if abs(p[1] - (offset + scale * p[0])) < 1e-3])

found = []    # (channel, position, row, our lag, reference residual)
for nominal, ch, pos, row, lag in events:
    expected = offset + scale * nominal
    tr, sr = onset_near(rises[ch], expected, 6e-3)
    if sr >= CRISP: found.append((ch, pos, row, lag * 1000, (tr - expected) * 1000))
residual = [f[4] for f in found]
ours_lag = sorted(f[3] for f in found)
print(f"row onsets: {len(found)} note starts with a clear onset in both solo renders (of {len(events)} clear in ours)")
print(f"  ours after the moment our log gives: median {ours_lag[len(ours_lag) // 2]:.2f} ms, "
      f"from {ours_lag[0]:.2f} to {ours_lag[-1]:.2f} ms (the card's volume ramp)")
print(f"  reference tick grid: {(scale - 1) * 1e6:+.0f} ppm from 2.5 / tempo "
      f"({scale * 2.5 / 132 * 44100:.2f} samples a tick at tempo 132), offset {offset * 1000:+.2f} ms")
absr = sorted(abs(r) for r in residual)
within = sum(1 for r in absr if r <= 1.0)
print(f"  reference onsets off that grid: {within} of {len(absr)} within 1 ms; median {absr[len(absr) // 2]:.2f} ms, "
      f"95% within {absr[int(len(absr) * 0.95)]:.2f} ms, largest {absr[-1]:.2f} ms")
for ch in range(4):
    mine = [abs(f[4]) for f in found if f[0] == ch]
    if mine: print(f"    channel {ch}: {sum(1 for r in mine if r <= 1.0)} of {len(mine)} within 1 ms")
order = sorted(range(len(found)), key=lambda i: -abs(residual[i]))
for i in order[:10]:
    ch, pos, row = found[i][:3]
    pattern = module[952 + pos - 1]
    print(f"    channel {ch} position {pos} row {row} ({effect_of(pattern, row, ch)}): {residual[i]:+.2f} ms")
whole = {name: mono(read(f"{out}/whole/{name}.wav")) for name in ("ours", "reference")}
for name, m in whole.items():
    rms = math.sqrt(sum((x / 2) ** 2 for x in m) / len(m))
    print(f"level {name}: {len(m) / 44100:.2f} s, RMS {20 * math.log10(rms / 32768):.2f} dBFS, "
          f"peak {20 * math.log10(max(m) / 2 / 32768):.2f} dBFS")
last = [l.split() for l in open(f"{out}/whole/rows.txt")][-1]
print(f"song: our last row at {float(last[0]):.2f} s; the reference's tick grid puts it at "
      f"{(offset + scale * sum(int(l.split()[4]) * 2.5 / int(l.split()[5]) for l in list(open(out + '/whole/rows.txt'))[:-1])):.2f} s")
PY
