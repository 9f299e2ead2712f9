#!/usr/bin/env bash
# tools/test.sh [build-dir]: builds everything and runs every test under Wine in the build's private prefix.
# Extra arguments after -- go to ctest (e.g. -- -R Registry).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GAVELIN_BUILD_DIR:-$root/build}
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build=$1; shift; fi
[ "${1:-}" = "--" ] && shift

"$root/tools/build.sh" "$build"

# shellcheck source=/dev/null
. "$build/wine-env.sh"
export WINEPREFIX=$GAVELIN_WINEPREFIX GAVELIN_DISPLAY
# A warm wineserver, detached from every pipe, for the whole run; stopped again however the run ends.
trap '"$root/tools/wine-session.sh" stop' EXIT
"$root/tools/wine-session.sh" start

# Tests that set no time limit of their own get ten minutes, so that none can hold the run for good.
ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)" "$@"
