#!/usr/bin/env bash
# tools/bench.sh [--requests] <Name> [args...]: builds everything and runs one benchmark program
# (<build>/benchmarks/<Name>.exe) under Wine, printing its figures. Benchmarks are never part of the test run.
# --requests runs it instead under a wineserver that traces every request, and prints after its own output the
# wineserver requests per operation of each phase it marks (RequestPhase.h); times of such a run mean nothing.
# `taskset -c N tools/bench.sh ...` pins the program and its wineserver to one core.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GAVELIN_BUILD_DIR:-$root/build}
requests=0
if [ "${1:-}" = --requests ]; then requests=1; shift; fi
name=${1:?usage: tools/bench.sh [--requests] <Name> [args...]}; shift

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
export WINEPREFIX=$GAVELIN_WINEPREFIX GAVELIN_DISPLAY GAVELIN_RERUN_LOG
trap '"$root/tools/wine-session.sh" stop' EXIT
"$root/tools/wine-session.sh" start
if [ "$requests" = 0 ]; then
  "$root/tools/wine-session.sh" run "$program" "$@"
  exit
fi

# The warm wineserver gives way to one that writes every request to a counter; the prefix and the display stay.
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=$GAVELIN_DISPLAY
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
counts=$(mktemp)
setsid sh -c 'exec wineserver -f -d1 2>&1 >/dev/null | python3 "$0" > "$1"' "$root/tools/count_requests.py" "$counts" \
  </dev/null >/dev/null 2>&1 &
counter=$!
status=0
wine "$program" "$@" </dev/null || status=$?
wineserver -k 2>/dev/null || true
wait "$counter" || true
echo
echo "wineserver requests per operation ($name $*):"
cat "$counts"
rm -f "$counts"
exit "$status"
