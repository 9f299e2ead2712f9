#!/usr/bin/env bash
# tools/test.sh [build-dir] [--] [ctest options]: builds everything and runs every test under Wine in the build's
# private prefix. The first argument is the build folder only if it is an existing folder; options (e.g. -R Registry,
# or after --) go to ctest. A new build tree is made with tools/build.sh <dir> first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GAVELIN_BUILD_DIR:-$root/build}
if [ $# -gt 0 ] && [ "$1" != "--" ] && [ "${1#-}" = "$1" ]; then
  if [ ! -d "$1" ]; then
    echo "tools/test.sh: $1 is no build folder (make one with tools/build.sh $1; ctest options start with -)" >&2
    exit 2
  fi
  build=$1; shift
fi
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
