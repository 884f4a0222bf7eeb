#!/usr/bin/env bash
# Installs the Debian packages the build, the show and the tests need (only the missing
# ones), through sudo when not root. `scripts/setup.sh fuzz` adds clang and libFuzzer.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config make libsdl2-dev libx11-dev libgtest-dev libbenchmark-dev
          libpng-dev zlib1g-dev libcli11-dev clang-format
          xvfb xauth xdotool openbox python3 ffmpeg dpkg-dev emscripten chromium)
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-dev)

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
