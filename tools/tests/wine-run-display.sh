#!/usr/bin/env bash
# tools/tests/wine-run-display.sh: a test program that CTest runs alone (not under tools/test.sh, which exports the
# build's settings) runs on the display its build tree was made for: tools/wine-run.sh read it from the build's
# wine-env.sh without passing it on, so the session took the default :87, another tree's display. Xvfb, the
# wineserver and wine are stand-ins; wine notes the display the program got.
set -euo pipefail
# shellcheck source=run-gui-stand-ins.sh
. "$(dirname "$0")/run-gui-stand-ins.sh"
quiet_build
wineserver_stand_in
display_noting_wine

timeout 60 "$scratch/root/tools/wine-run.sh" "$build/wine-env.sh" x.exe 2> "$scratch/stderr" ||
  fail "wine-run.sh ended with $?"
[ "$(cat "$scratch/program-display" 2>/dev/null)" = ":$display" ] ||
  fail "the program ran on $(cat "$scratch/program-display" 2>/dev/null), not on the build's display :$display"
grep -qx "Xvfb :$display .*" "$scratch/xvfb-calls" || fail "no Xvfb was started on the build's display"
WINEPREFIX=$build/wineprefix GAVELIN_DISPLAY=:$display "$scratch/root/tools/wine-session.sh" stop
echo "wine-run-display: a test program run by CTest alone runs on its build's display"
