#!/usr/bin/env bash
# How closely a drag along the timeline follows the pointer, over the whole show: the
# window host (built in build/release, or the program given) under xvfb-run at 960 x 720,
# its part map and previews made first, then a drag from the bar's left end to its right
# end in STEPS pointer moves (each STEP_SECONDS apart) and back. Prints the window's
# --stats lines about the previews (how many, their memory, how long they took to make)
# and the drag (the time from each pointer move to the presented picture, median and
# worst, and the processor the program took meanwhile, all threads, in % of one core).
#
#   bench/scrub.sh [PROGRAM] [STEPS] [STEP_SECONDS]    (default: build/release/host/vompa, 200, 0.02)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$root/build/release/host/vompa}")
steps=${2:-200}
pause=${3:-0.02}
work=$(mktemp -d)
# The window's first start waits on its notice about flashing: these runs have seen it.
export XDG_STATE_HOME="$work/state"
mkdir -p "$XDG_STATE_HOME/vompa" && : >"$XDG_STATE_HOME/vompa/flash-notice-seen"
trap 'rm -rf "$work"' EXIT
cp "$root/data/vompa.mod" "$root/data/chin" "$work/"
# The bar of a 960 x 720 window (host/window/timeline_overlay.cpp): from x 18 to 942, its
# track from y 696 to 711.
cat > "$work/drive.sh" <<SCRIPT
"$program" --stats --window 960x720 2>stderr.txt >/dev/null & P=\$!
W=\$(timeout 60 xdotool search --sync --onlyvisible --name '^vompa' | head -1)
eval \$(xdotool getwindowgeometry --shell \$W)
xdotool key Right
for i in \$(seq 600); do grep -q previews stderr.txt && break; sleep 0.1; done
sleep 1
y=\$((Y + 703))
xdotool mousemove \$((X + 18)) \$y mousedown 1
for i in \$(seq 0 $steps); do xdotool mousemove \$((X + 18 + i * 924 / $steps)) \$y; sleep $pause; done
for i in \$(seq $steps -1 0); do xdotool mousemove \$((X + 18 + i * 924 / $steps)) \$y; sleep $pause; done
xdotool mouseup 1; sleep 0.5; xdotool key Escape
wait \$P
SCRIPT
(cd "$work" && SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x1024x24" sh drive.sh)
grep -E "previews|scrubbed" "$work/stderr.txt"
