#!/usr/bin/env bash
# Runs a command (a test run) and fails when it leaves anything behind: the names in /tmp
# and in $TMPDIR that are there after it and were not before. The command gets a fresh
# $TMPDIR of its own inside the one it was given, which must be empty at its end (what is
# left there is listed, then removed). The X servers' shared folder /tmp/.X11-unix, which
# the first X server on a machine makes and every later one uses, counts entry by entry.
#   scripts/leaves_tmp_clean.sh COMMAND [ARGUMENT...]
# The exit status is the command's, or 1 when it succeeded but left something behind.
# VOMPA_SHARED_TMP=1: other programs write /tmp meanwhile (a machine shared with other
# runs), so what is new there is only listed; the run's own $TMPDIR is still checked.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: scripts/leaves_tmp_clean.sh COMMAND [ARGUMENT...]" >&2; exit 2; }

# The entries of a folder, one a line, sorted; those of .X11-unix under its name.
listing() {
  (
    cd "$1" 2>/dev/null || exit 0
    find . -mindepth 1 -maxdepth 1 ! -name .X11-unix -printf '%P\n' 2>/dev/null
    if [ -d .X11-unix ]; then find .X11-unix -mindepth 1 -maxdepth 1 -printf '.X11-unix/%f\n' 2>/dev/null; fi
  ) | LC_ALL=C sort
}

# Names in the second listing that the first has not, each under its folder.
new_names() { LC_ALL=C comm -13 <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed '/^$/d' | sed "s|^|$1/|"; }

given=${TMPDIR:-/tmp}
given=${given%/}
own=$(mktemp -d "$given/vompa-run.XXXXXX") || { echo "leaves_tmp_clean.sh: cannot make a folder in $given" >&2; exit 2; }
folders=(/tmp)
[ "$(cd "$given" && pwd -P)" != "$(cd /tmp && pwd -P)" ] && folders+=("$given")
declare -A before
for folder in "${folders[@]}"; do before[$folder]=$(listing "$folder"); done

TMPDIR=$own "$@"
status=$?

# An X server just told to end removes its lock file and socket as it exits, which may be a
# moment after the program that started it has returned (xvfb-run does not wait for it):
# give the servers the run started a few seconds to go.
for _ in $(seq 20); do
  pending=false
  for folder in "${folders[@]}"; do
    new_names "$folder" "${before[$folder]}" "$(listing "$folder")" | grep -Eq '/(\.X[0-9]+-lock|\.X11-unix/X[0-9]+)$' &&
      pending=true
  done
  $pending || break
  sleep 0.5
done

left=$(listing "$own")
rm -rf "$own"
failed=false
if [ -n "$left" ]; then
  echo "leaves_tmp_clean.sh: the run left these in its \$TMPDIR:" >&2
  printf '%s\n' "$left" | sed 's|^|  |' >&2
  failed=true
fi
for folder in "${folders[@]}"; do
  new=$(new_names "$folder" "${before[$folder]}" "$(listing "$folder")")
  [ -n "$new" ] || continue
  if [ "${VOMPA_SHARED_TMP:-0}" = 1 ]; then
    echo "leaves_tmp_clean.sh: new in $folder since the run began (shared with other programs, not counted):" >&2
  else
    echo "leaves_tmp_clean.sh: the run left these behind:" >&2
    failed=true
  fi
  printf '%s\n' "$new" | sed 's|^|  |' >&2
done
[ "$status" -ne 0 ] && exit "$status"
if $failed; then exit 1; fi
echo "The run left /tmp as it found it"
