#!/usr/bin/env bash
# Installs the Debian packages a job needs, only the missing ones, through sudo when not
# root. Each part adds to the one before it:
#   scripts/setup.sh [run]     build the program and watch the show (scripts/run.sh)
#   scripts/setup.sh test      the tests, the package checks and recording (scripts/test.sh)
#   scripts/setup.sh web       emscripten, Node and Chromium for the page (scripts/web.sh,
#                              scripts/test.sh web)
#   scripts/setup.sh fuzz      clang and libFuzzer (scripts/fuzz.sh)
#   scripts/setup.sh all       every part (CI on a new machine)
# Several parts may be named. `scripts/setup.sh --list PART...` prints the packages of the
# parts, one a line, and installs nothing.
set -euo pipefail

run=(g++ make cmake ninja-build pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev libcli11-dev)
test=(libgtest-dev libbenchmark-dev clang-format xvfb xauth xdotool openbox python3 ffmpeg groff-base
      dpkg-dev lintian appstream desktop-file-utils)
web=(emscripten nodejs chromium python3 python3-markdown)
fuzz=(clang libclang-rt-dev)

list=false
[ "${1:-}" = --list ] && { list=true; shift; }
[ $# -eq 0 ] && set -- run
packages=("${run[@]}")
for part in "$@"; do
  case "$part" in
    run) ;;
    test) packages+=("${test[@]}") ;;
    web) packages+=("${web[@]}") ;;
    fuzz) packages+=("${fuzz[@]}") ;;
    all) packages+=("${test[@]}" "${web[@]}" "${fuzz[@]}") ;;
    *) echo "scripts/setup.sh: no part \"$part\" (run, test, web, fuzz, all)" >&2; exit 2 ;;
  esac
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')
if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
