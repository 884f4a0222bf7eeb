#!/usr/bin/env bash
# Formats every C++ file of the tree with .clang-format; --check only lists the files that
# differ and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "format.sh: clang-format is not installed (scripts/setup.sh test installs it)" >&2; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  differ=()
  for f in "${files[@]}"; do clang-format "$f" | cmp -s - "$f" || differ+=("$f"); done
  if [ ${#differ[@]} -gt 0 ]; then
    printf 'format.sh: not formatted: %s\n' "${differ[@]}" >&2
    echo "format.sh: run scripts/format.sh" >&2
    exit 1
  fi
  echo "format.sh: all ${#files[@]} files formatted"
else
  clang-format -i "${files[@]}"
fi
