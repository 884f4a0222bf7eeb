#!/usr/bin/env bash
# Builds everything (program, tools, tests, benchmarks) and runs the whole test suite: a
# process per test, then each test program whole in a shuffled order. The runs must leave
# /tmp and $TMPDIR as they found them (scripts/leaves_tmp_clean.sh; VOMPA_SHARED_TMP=1 on
# a machine whose /tmp other programs write meanwhile).
#   scripts/test.sh            the normal build, in build/test
#   scripts/test.sh sanitize   with AddressSanitizer and UndefinedBehaviorSanitizer, in build/sanitize
#   scripts/test.sh thread     the window host's tests with ThreadSanitizer, in build/thread:
#                              only the targets they need; any report fails the run
#   scripts/test.sh web        the web page (scripts/web.sh) in headless Chromium, against the
#                              native program of build/test
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-normal}
if [ "$kind" = web ]; then "$root/scripts/setup.sh" test web; else "$root/scripts/setup.sh" test; fi
if [ "$kind" = web ]; then
  dir="$root/build/test"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOMPA_WERROR=ON >/dev/null
  cmake --build "$dir" --target vompa
  "$root/scripts/web.sh"
  # A time limit, so that a browser or server left running cannot hold the run up.
  VOMPA_NATIVE="$dir/host/vompa" exec "$root/scripts/leaves_tmp_clean.sh" \
    timeout --kill-after=10 900 node --test "$root/tests/web/browser_test.mjs"
elif [ "$kind" = thread ]; then
  dir="$root/build/thread"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOMPA_THREAD_SANITIZE=ON -DVOMPA_BENCH=OFF \
    -DVOMPA_WERROR=ON >/dev/null
  cmake --build "$dir" --target test_host
  # The window host's two threads, in the tests of its time control and of the window
  # itself (the program they start is built with ThreadSanitizer too): a report ends the
  # process that makes it with a failing status, so the test fails. The two tests that hold
  # the picture and the sound to real time are left out: instrumented, the machine cannot
  # keep up with it; so is the test of the players' keys, whose six seeks one after another
  # take longer than its time limit when instrumented. The recordings are left out too: instrumented, the recorder's ffmpeg
  # ends before it has taken all the data (headless as well).
  export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
  exec "$dir/tests/test_host" --gtest_filter='ShowControl.*:Window*:Program.WindowHost*:-WindowTiming.*:WindowControl.SeeksAndPausesKeepPictureAndSoundInStep:WindowRecording.*:WindowPlayer.Recording*:WindowPlayer.TheKeysPlayersHave'
elif [ "$kind" = sanitize ]; then
  dir="$root/build/sanitize"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOMPA_SANITIZE=ON -DVOMPA_BENCH=OFF -DVOMPA_WERROR=ON >/dev/null
  export ASAN_OPTIONS=detect_leaks=0
else
  dir="$root/build/test"
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOMPA_WERROR=ON >/dev/null
fi
cmake --build "$dir"
jobs=$(nproc)
# A process per test, then each test program once more as one process, its tests shuffled.
exec "$root/scripts/leaves_tmp_clean.sh" sh -c \
  'ctest --test-dir "$1" -j "$2" --output-on-failure && "$3/scripts/run_whole.sh" "$1"' sh "$dir" "$jobs" "$root"
