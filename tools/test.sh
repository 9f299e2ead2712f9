#!/usr/bin/env bash
# tools/test.sh [build-dir] [--] [ctest options]: builds everything and runs every test under Wine in the build's
# private prefix. The first argument is the build folder only if it is an existing folder; options (e.g. -R Registry,
# or after --) go to ctest. A new build tree is made with tools/build.sh <dir> first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=build-folder.sh
. "$root/tools/build-folder.sh" "$@"
shift "$build_given"
if [ "$build_given" = 0 ] && [ $# -gt 0 ] && [ "$1" != "--" ] && [ "${1#-}" = "$1" ]; then
  echo "tools/test.sh: $1 is no build folder (make one with tools/build.sh $1; ctest options start with -)" >&2
  exit 2
fi
[ "${1:-}" = "--" ] && shift

"$root/tools/build.sh" "$build"

# shellcheck source=/dev/null
. "$build/wine-env.sh"
export WINEPREFIX=$GAVELIN_WINEPREFIX GAVELIN_DISPLAY GAVELIN_RERUN_LOG
# Held for the whole run, as tools/wine-session.sh's runs hold it: no other run that started this prefix's session
# (another test run of this tree) stops it under the tests.
exec 7>"${WINEPREFIX%/}.in-use"
flock -s 7
# A warm wineserver, detached from every pipe, for the whole run. However the run ends, what it started is stopped
# again, once no other run holds the prefix (the last of them stops it); a session that was up before stays up.
trap '"$root/tools/wine-session.sh" leave' EXIT
"$root/tools/wine-session.sh" join

# Programs that Wine ran a second time after dying of SIGSEGV are logged there (tools/wine-session.sh); this run's
# are listed at its end, whatever its result, which they do not change.
rm -f "$GAVELIN_RERUN_LOG"
# Tests that set no time limit of their own get ten minutes, so that none can hold the run for good.
status=0
ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)" "$@" 7>&- || status=$?
if [ -s "$GAVELIN_RERUN_LOG" ]; then
  echo
  echo "tools/test.sh: Wine died of SIGSEGV under $(grep -c . "$GAVELIN_RERUN_LOG") program(s); each ran once more" \
    "(their results above are the second runs'; log: $GAVELIN_RERUN_LOG):"
  sed 's/^/  /' "$GAVELIN_RERUN_LOG"
fi
exit "$status"
