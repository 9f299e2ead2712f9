#!/usr/bin/env bash
# tools/tests/wine-session-old-prefix.sh: a prefix made by an older setup whose wineserver still runs. start must
# refuse, say how to stop that wineserver, end nothing and leave the prefix as it is. A process of the test's own
# stands in for the live wineserver, and Wine's programs and Xvfb are stand-ins that only note their call: the test
# starts nothing real. (A current prefix with its wineserver running is what every test of the suite starts from:
# its twin case.)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
stand_in=
cleanup() {
  if [ -n "$stand_in" ]; then kill "$stand_in" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  sed 's/^/  stderr: /' "$scratch/stderr" >&2
  exit 1
}

mkdir -p "$scratch/bin"
for program in Xvfb wine wineboot wineserver winepath; do
  printf '#!/bin/sh\necho "%s $*" >> "%s"\nexit 1\n' "$program" "$scratch/calls" > "$scratch/bin/$program"
  chmod +x "$scratch/bin/$program"
done
export PATH=$scratch/bin:$PATH TMPDIR=$scratch

prefix=$scratch/wineprefix
mkdir -p "$prefix" "$prefix.state"
echo 2 > "$prefix/.gavelin-ready"
echo kept > "$prefix/user.reg"
sleep 600 </dev/null >/dev/null 2>&1 &
stand_in=$!
echo "$stand_in" > "$prefix.state/wineserver.pid"

status=0
WINEPREFIX=$prefix GAVELIN_DISPLAY=:999 timeout 60 "$root/tools/wine-session.sh" start 2> "$scratch/stderr" || status=$?
[ "$status" = 1 ] || fail "start ended with $status, not 1"
grep -q "older setup" "$scratch/stderr" || fail "the refusal does not say why"
grep -qF "WINEPREFIX=$prefix $root/tools/wine-session.sh stop" "$scratch/stderr" || fail "the refusal names no stop command"
kill -0 "$stand_in" 2>/dev/null || fail "the running wineserver was ended"
[ ! -e "$scratch/calls" ] || fail "it called $(tr '\n' ';' < "$scratch/calls")"
[ "$(cat "$prefix/.gavelin-ready")" = 2 ] && [ "$(cat "$prefix/user.reg")" = kept ] || fail "the prefix was changed"
echo "wine-session-old-prefix: refused, nothing ended, the prefix kept"
