#!/usr/bin/env bash
# Builds the show's web page with Debian's emscripten into build/web/, a static folder:
# copying it to any web server publishes the show.
#   scripts/web.sh                   build, and report the sizes
#   scripts/web.sh --serve [PORT]    build, then serve build/web/ on 127.0.0.1 (port 8000)
# The same build runs headless under Node: node build/web/vompa.js --headless ...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
serve=false
port=8000
while [ $# -gt 0 ]; do
  case "$1" in
    --serve) serve=true; if [[ "${2:-}" =~ ^[0-9]+$ ]]; then port=$2; shift; fi ;;
    *) echo "usage: scripts/web.sh [--serve [PORT]]" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/setup.sh" web
# emscripten's JavaScript optimizer needs Debian's acorn, which a Node from elsewhere
# does not look for.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
build="$root/build/web-build"
out="$root/build/web"
emcmake cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVOMPA_WINDOW=OFF -DVOMPA_TESTS=OFF -DVOMPA_BENCH=OFF -DVOMPA_WERROR=ON -DCMAKE_CXX_FLAGS=-fexceptions >/dev/null
cmake --build "$build" --target vompa
rm -rf "$out"
mkdir -p "$out"
cp "$build/host/web/vompa.js" "$build/host/web/vompa.wasm" "$root"/host/web/page/* \
   "$root/data/vompa.mod" "$root/data/chin" "$root/LICENSE" "$out/"
# The preview image of links to the page: the stored picture of the landscape (11 KB, a
# third of the prism's, to keep the page small).
cp "$root/tests/show/golden/landscape.png" "$out/preview.png"
# The README as a page of its own, by Debian's python3-markdown (Debian's Python, not another on PATH).
{
  printf '<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
  printf '<meta name="viewport" content="width=device-width, initial-scale=1">\n<title>vompa: README</title>\n'
  printf '<style>body{max-width:50em;margin:2em auto;padding:0 1em;font:16px/1.5 sans-serif;color:#111;background:#fff}'
  printf 'pre,code{background:#f2f2f2}pre{padding:.5em;overflow:auto}table{border-collapse:collapse}'
  printf 'td,th{border:1px solid #999;padding:.2em .5em;text-align:left}a{color:#0645ad}</style>\n</head>\n<body>\n'
  /usr/bin/python3 -m markdown -x tables -x fenced_code "$root/README.md"
  printf '</body>\n</html>\n'
} > "$out/README.html"

wasm=$(stat -c %s "$out/vompa.wasm")
gzipped=$(for f in "$out"/*; do gzip -9c "$f" | wc -c; done | awk '{s += $1} END {print s}')
echo "build/web: vompa.wasm $((wasm / 1024)) KB; the whole page with both files $((gzipped / 1024)) KB gzipped"

if $serve; then
  echo "Serving the show at http://127.0.0.1:$port/ (Ctrl+C stops)"
  cd "$out"
  exec python3 -m http.server --bind 127.0.0.1 "$port"
fi
