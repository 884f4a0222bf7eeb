#!/usr/bin/env bash
# Where the show's two waits on the music fall, from a headless run's trace, against where
# the text pages before them end.
#
#   tools/cue_timeline.sh [BUILD_DIR]        runs the show headless and reads its trace
#   tools/cue_timeline.sh --trace FILE       reads a trace made earlier
#
# The trace has one line per retrace: frame, video mode, song_position, song_row, CRC of the
# screen, CRC of the DAC. The text pages are typed over the background picture in its own
# palette, so each stretch of retraces showing that palette (the one the intro puts up
# first) is one text-page stop: the intro with the title card, text_page_1, text_page_2
# (and the wait for the figure's cue), text_page_3 with credits_page (and the wait for the
# end scene). A page of L bytes takes 1 + (L + 1) x delay frames from its start.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--trace" ]; then
    trace=$2
else
    build=$(realpath "${1:-$here/build/test}")
    run=$(mktemp -d /tmp/vompa_cues.XXXXXX)
    cp "$here/data/vompa.mod" "$run/"
    [ -f "$here/data/chin" ] && cp "$here/data/chin" "$run/"
    trace=$run/trace.txt
    (cd "$run" && ULTRASND=240,1,1,5 "$build/host/vompa" --headless --trace "$trace" >/dev/null) ||
        echo "cue_timeline: the headless run ended with status $?" >&2
fi

# Bytes of each text before its zero, and the delay it is typed at.
page_1_bytes=105 page_2_bytes=92 page_3_bytes=115 credits_bytes=121

awk -v p1="$page_1_bytes" -v p2="$page_2_bytes" -v p3="$page_3_bytes" -v pc="$credits_bytes" '
function secs(f) { return f / 70.086 }
$2 == 19 && background == "" && $6 != first_dac { if (first_dac == "") first_dac = $6; else background = $6 }
$2 == 19 && first_dac == "" { first_dac = $6 }
{
    frame = $1; pos = $3; row = $4; dac = $6
    if (background != "" && dac == background && !in_run) { runs++; run_start[runs] = frame; in_run = 1 }
    if (dac != background) in_run = 0
    if (music_start == "" && pos >= 1) music_start = frame
    if (pos >= 8) reached_8 = 1
    if (reached_8 && figure_cue == "" && row >= 35) figure_cue = frame
    if (end_cue == "" && pos >= 22) end_cue = frame
    last = frame
}
END {
    printf "music starts (song_position 1) at frame %s; the intro at frame %s\n", music_start, run_start[1]
    if (runs >= 3) {
        typed_2 = run_start[3] + 1 + (p2 + 1) * 3
        printf "text_page_1 from frame %d, typed at %d\n", run_start[2], run_start[2] + 1 + (p1 + 1) * 4
        printf "text_page_2 from frame %d, typed at %d\n", run_start[3], typed_2
    }
    if (figure_cue != "" && typed_2 != "")
        printf "figure cue (song_position 8, song_row 35) at frame %d: %.2f s after text_page_2 (wanted 0.2 to 1.5)\n",
               figure_cue, secs(figure_cue - typed_2)
    else
        print "figure cue: not reached"
    if (runs >= 4) {
        typed_c = run_start[4] + 1 + (p3 + 1) * 3 + 1 + (pc + 1) * 3
        printf "text_page_3 from frame %d, credits_page typed at %d\n", run_start[4], typed_c
    }
    if (end_cue != "" && typed_c != "")
        printf "end scene cue (song_position 22) at frame %d: %.2f s after credits_page (wanted 0 to 2)\n",
               end_cue, secs(end_cue - typed_c)
    else
        print "end scene cue: not reached or no credits page seen"
    printf "trace ends at frame %d (%.2f s)\n", last, secs(last)
}' "$trace"
