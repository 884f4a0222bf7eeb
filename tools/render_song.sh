#!/usr/bin/env bash
# Renders the song for review: the whole show run headless with our player and card
# (its sound written as WAV), and the module alone through Debian's openmpt123 for
# comparison; draws a sox spectrogram of each and prints the level of every section.
# Nothing here is committed: everything goes into OUT (default /tmp/vompa_song).
#
#   tools/render_song.sh [BUILD_DIR] [OUT]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build/test}")
out=${2:-/tmp/vompa_song}
mkdir -p "$out/run"
cp "$here/data/vompa.mod" "$out/run/"
[ -f "$here/data/chin" ] && cp "$here/data/chin" "$out/run/"

for tool in sox openmpt123; do
    command -v "$tool" >/dev/null || { echo "render_song: $tool is missing (apt-get install $tool)" >&2; exit 1; }
done

# Our player: the show from start to end, in virtual time.
if [ -x "$build/host/vompa" ]; then
    (cd "$out/run" && ULTRASND=240,1,1,5 "$build/host/vompa" --headless --trace "$out/trace.txt" --wav "$out/ours.wav") ||
        echo "render_song: the headless run ended with status $?" >&2
else
    echo "render_song: no $build/host/vompa; only the comparison render is made" >&2
fi

# The comparison: stereo narrowed towards our card's near-centre pans.
openmpt123 --batch --quiet --force --no-float --stereo 30 -o "$out/openmpt.wav" "$out/run/vompa.mod"

for wav in "$out"/ours.wav "$out"/openmpt.wav; do
    [ -f "$wav" ] || continue
    name=$(basename "$wav" .wav)
    sox "$wav" -n remix - spectrogram -x 2400 -y 513 -z 90 -t "vompa.mod ($name)" -o "$out/$name.png"
    echo "== $name: $(soxi -D "$wav") s; spectrogram $out/$name.png"
    sox "$wav" -n stats 2>&1 | grep -E '^(Pk lev dB|RMS lev dB|Pk count)'
done

# Levels per section. Section starts are order indices; their times come from the trace
# (the first retrace that shows each song_position) or, without a trace, from the module.
sections=("0 intro" "2 groove" "4 interlude" "5 groove_2" "7 build_drop" "8 drop" "13 peak" "18 calm" "21 finale" "28 ending")
starts_from_trace() {  # prints "order seconds" for each order's first appearance
    awk '$3 > 0 && !seen[$3]++ { printf "%d %.3f\n", $3 - 1, $1 / 70.086 }' "$out/trace.txt"
}
starts_from_openmpt() {  # when each order starts in openmpt123's render: the module walked with its
    # timing rules (a tick lasts 2.5 / tempo seconds; our card rounds that to 320 us steps)
    python3 - "$out/run/vompa.mod" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
length, restart, order = d[950], d[951], d[952:1080]
pat = d[1084:]
speed, left, row_no, nextp, brk, us, t, rowp, seen = 6, 0, 64, 0, 0, 20000, 0, 0, set()
while len(seen) < length and t < 400e6:
    left -= 1
    if left <= 0:
        left = speed
        if row_no >= 64:
            if nextp >= length: nextp = restart
            if nextp not in seen: seen.add(nextp); print(nextp, "%.3f" % (t / 1e6))
            rowp, row_no, brk, nextp = order[nextp] * 1024 + 16 * brk, brk, 0, nextp + 1
        for ch in range(4):
            e, p = pat[rowp + 4 * ch + 2] & 15, pat[rowp + 4 * ch + 3]
            if e == 15 and 0 < p < 32: speed = left = p
            elif e == 15 and p >= 32: us = 2500000 / p
            elif e == 11: row_no, nextp = 63, p
            elif e == 13: row_no, brk = 63, 10 * (p >> 4) + (p & 15)
        row_no += 1; rowp += 16
    t += us
PY
}
levels() {  # WAV, file of "order seconds"
    local wav=$1 starts=$2
    printf '%-12s %8s %8s %9s %9s\n' section from_s len_s rms_dB peak_dB
    for i in "${!sections[@]}"; do
        read -r first name <<<"${sections[$i]}"
        from=$(awk -v o="$first" '$1 == o { print $2; exit }' "$starts")
        if [ $((i + 1)) -lt ${#sections[@]} ]; then
            read -r next _ <<<"${sections[$((i + 1))]}"
            to=$(awk -v o="$next" '$1 == o { print $2; exit }' "$starts")
        else
            to=$(soxi -D "$wav")
        fi
        [ -n "$from" ] && [ -n "$to" ] || continue
        len=$(awk -v a="$from" -v b="$to" 'BEGIN { printf "%.3f", b - a }')
        stats=$(sox "$wav" -n trim "$from" "$len" stats 2>&1)
        rms=$(awk '/^RMS lev dB/ { print $4 }' <<<"$stats")
        peak=$(awk '/^Pk lev dB/ { print $4 }' <<<"$stats")
        printf '%-12s %8.2f %8.2f %9s %9s\n' "$name" "$from" "$len" "$rms" "$peak"
    done
}
if [ -f "$out/ours.wav" ] && [ -f "$out/trace.txt" ]; then
    starts_from_trace >"$out/starts_ours.txt"
    echo "== sections, our player (levels of both channels together)"
    levels "$out/ours.wav" "$out/starts_ours.txt"
fi
starts_from_openmpt >"$out/starts_module.txt"
echo "== sections, openmpt123"
levels "$out/openmpt.wav" "$out/starts_module.txt"
