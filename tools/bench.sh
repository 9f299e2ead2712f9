#!/usr/bin/env bash
# tools/bench.sh <Name> [args...]: builds everything and runs one benchmark program (<build>/benchmarks/<Name>.exe)
# under Wine, printing its figures. Benchmarks are never part of the test run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GAVELIN_BUILD_DIR:-$root/build}
name=${1:?usage: tools/bench.sh <Name> [args...]}; shift

# The build's progress stays out of the figures; its output is shown only when it fails.
if ! log=$("$root/tools/build.sh" "$build" 2>&1); then
  printf '%s\n' "$log" >&2
  echo "tools/bench.sh: the build failed" >&2
  exit 1
fi
program=$(find "$build" -name "$name.exe" -path '*benchmarks*' | head -n 1)
[ -n "$program" ] || { echo "no benchmark $name" >&2; exit 2; }
# shellcheck source=/dev/null
. "$build/wine-env.sh"
export WINEPREFIX=$GAVELIN_WINEPREFIX GAVELIN_DISPLAY
trap '"$root/tools/wine-session.sh" stop' EXIT
"$root/tools/wine-session.sh" start
"$root/tools/wine-session.sh" run "$program" "$@"
