#!/bin/sh
# Runs a command on a virtual X display of its own. The server picks a free display number
# itself and writes it once it takes connections (-displayfd), so that runs side by side
# never race for a number; however the command ends (a status, a stop signal), the server
# is ended and waited for, so that its lock file and socket are gone when this returns.
#   on_display.sh [-s "server arguments"] command [argument...]
set -u
server_args="-screen 0 1280x1024x24"
if [ "${1:-}" = -s ]; then
  server_args=$2
  shift 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/vompa-display.XXXXXX") || exit 1
server=
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# The server's arguments are words.
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" 2>"$dir/server.log" </dev/null &
server=$!
tries=0
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 400 ]; then
    echo "on_display.sh: Xvfb failed to start" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.05
  tries=$((tries + 1))
done
DISPLAY=:$(head -n 1 "$dir/display")
export DISPLAY
"$@"
status=$?
exit "$status"
