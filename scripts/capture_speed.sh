#!/usr/bin/env bash
# Records the whole show as the lossless master (.mkv) and as the copy for sharing
# (.mp4, 1600 x 1200) and reports how fast each went, as a multiple of real time.
# Arguments go to the program, for example --max-frames 7000 for a shorter run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOMPA_TESTS=OFF -DVOMPA_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target vompa >/dev/null
program="$root/build/release/host/vompa"

run_dir=$(mktemp -d)
trap 'rm -rf "$run_dir"' EXIT
cp "$root/data/vompa.mod" "$root/data/chin" "$run_dir/" 2>/dev/null || true
cd "$run_dir"
export ULTRASND="${ULTRASND:-240,1,1,5}"

echo "$(nproc) cores; ffmpeg $(ffmpeg -version | head -1 | cut -d' ' -f3)"
for kind in mkv mp4; do
  start=$(date +%s.%N)
  status=0
  "$program" --headless "$@" --record "show.$kind" >/dev/null 2>"$kind.log" || status=$?
  end=$(date +%s.%N)
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "show.$kind: the run failed (status $status):"
    cat "$kind.log"
    exit 1
  fi
  frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "show.$kind")
  bytes=$(stat -c %s "show.$kind")
  awk -v kind="$kind" -v frames="$frames" -v start="$start" -v end="$end" -v bytes="$bytes" 'BEGIN {
    shown = frames * 359200 / 25175000; wall = end - start
    printf "show.%s: %d frames, %d:%04.1f of show, in %.1f s: %.1f x real time, %.1f MB\n",
           kind, frames, int(shown / 60), shown - 60 * int(shown / 60), wall, shown / wall, bytes / 1e6 }'
done
