#!/usr/bin/env bash
# scripts/setup.sh as each command takes it, on a simulated new machine: dpkg-query knows no
# package, apt-get only records what it is asked for, and cmake stops the command right
# after its set-up. Each command asks for its own part and no other; a part installs only
# what is missing; and what watching installs pulls in no test, web or fuzz package.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat > "$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
# "installed" only for the packages named in $INSTALLED
for a; do p=$a; done
case " $INSTALLED " in *" $p "*) printf 'install ok installed' ;; *) exit 1 ;; esac
FAKE
cat > "$work/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "$*" >> "$APT_LOG"
FAKE
printf '#!/bin/sh\necho 0\n' > "$work/bin/id"
printf '#!/bin/sh\nexit 97\n' > "$work/bin/cmake"
cp "$work/bin/cmake" "$work/bin/emcmake"
chmod +x "$work/bin"/*

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
list() { "$root/scripts/setup.sh" --list "$@" | tr '\n' ' '; }
run_part=$(list run)
only_test=$(comm -13 <(list run | tr ' ' '\n' | sort) <(list test | tr ' ' '\n' | sort) | tr '\n' ' ')
only_web=$(comm -13 <(list run | tr ' ' '\n' | sort) <(list web | tr ' ' '\n' | sort) | tr '\n' ' ')
only_fuzz=$(comm -13 <(list run | tr ' ' '\n' | sort) <(list fuzz | tr ' ' '\n' | sort) | tr '\n' ' ')

# What a command asked apt-get to install, as a sorted list of words.
installed_by() {
  local log="$work/apt.log"
  rm -f "$log"
  (cd "$work" && PATH="$work/bin:$PATH" APT_LOG="$log" INSTALLED="${INSTALLED:-}" "$@" >/dev/null 2>&1) || true
  [ -f "$log" ] || return 0
  grep '^install ' "$log" | tr ' ' '\n' | grep -v '^-\|^install$' | sort | tr '\n' ' '
}
contains() { case " $1 " in *" $2 "*) return 0 ;; esac; return 1; }

# command | part it needs | parts it must not install
cases=(
  "scripts/run.sh|run|test web fuzz"
  "scripts/test.sh|test|web fuzz"
  "scripts/test.sh web|test web|fuzz"
  "scripts/web.sh|web|test fuzz"
  "scripts/fuzz.sh 1|fuzz|test web"
  "scripts/setup.sh all|all|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r command parts forbidden <<< "$c"
  # shellcheck disable=SC2086
  got=$(installed_by "$root/"$command)
  # shellcheck disable=SC2086
  want=$(list $parts | tr ' ' '\n' | grep . | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "$command installs [$got], not [$want]"
  for part in $forbidden; do
    var="only_$part"
    for p in ${!var}; do
      contains "$want" "$p" || ! contains "$got" "$p" || fail "$command installs $p of the $part part"
    done
  done
done

# Only what is missing: with all but one installed, that one; with all, apt-get is not run.
got=$(INSTALLED="${run_part/libcli11-dev/}" installed_by "$root/scripts/setup.sh" run)
[ "$got" = "libcli11-dev " ] || fail "with only libcli11-dev missing it installs [$got]"
got=$(INSTALLED="$run_part" installed_by "$root/scripts/setup.sh" run)
[ -z "$got" ] || fail "with nothing missing it installs [$got]"
[ ! -f "$work/apt.log" ] || fail "with nothing missing it still runs apt-get: $(cat "$work/apt.log")"

# The run part's whole dependency closure, from the package lists, holds none of the
# packages only the other parts need (python3 excepted: SDL2's development files bring it).
if command -v apt-cache >/dev/null; then
  # shellcheck disable=SC2086
  closure=$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
            --no-replaces --no-enhances $run_part 2>/dev/null | grep -v '^ ' | sort -u | tr '\n' ' ')
  [ -n "$closure" ] || fail "apt-cache gave no dependencies for the run part"
  for p in $(printf '%s\n' $only_test $only_web $only_fuzz | sort -u); do
    [ "$p" = python3 ] && continue
    ! contains "$closure" "$p" || fail "the run part's dependencies pull in $p"
  done
fi

[ "$failures" -eq 0 ] && echo "setup parts: every command installs its own part only"
exit $((failures > 0))
