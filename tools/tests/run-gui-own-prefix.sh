#!/usr/bin/env bash
# tools/tests/run-gui-own-prefix.sh: tools/run-gui.sh with WINEPREFIX set. A prefix of the user's own is used as it is
# (never removed, made anew or given the tests' setup); a missing one is made, without the tests' network provider.
# With WINEPREFIX unset the GUI's own prefix beside the tests' is made as theirs is and kept from then on; the tests'
# prefix is never the GUI's (the tests would meet the program there and stop it). The scripts run in a copy of tools/
# whose build step only notes its call; Wine's programs are stand-ins that note theirs, and Xvfb one that only opens
# the display's socket: nothing real is started.
set -euo pipefail
# shellcheck source=run-gui-stand-ins.sh
. "$(dirname "$0")/run-gui-stand-ins.sh"
printf '#!/bin/sh\necho "build $*" >> "%s"\n' "$scratch/calls" > "$scratch/root/tools/build.sh"
for program in wineboot wineserver; do
  printf '#!/bin/sh\necho "%s $*" >> "%s"\n' "$program" "$scratch/calls" > "$scratch/bin/$program"
done
printf '#!/bin/sh\necho "wine prefix=$WINEPREFIX $*" >> "%s"\n' "$scratch/calls" > "$scratch/bin/wine"
chmod +x "$scratch"/bin/* "$scratch/root/tools/build.sh"

# The run and the stop of its session in the same prefix, never in one of the caller's (a test run's own).
run_gui() {
  : > "$scratch/calls"
  (if [ -n "$1" ]; then export WINEPREFIX=$1; fi
   DISPLAY=:$display GAVELIN_BUILD_DIR=$build timeout 60 "$scratch/root/tools/run-gui.sh" > /dev/null &&
     WINEPREFIX=${1:-$build/wineprefix-gui} GAVELIN_DISPLAY=:$display "$scratch/root/tools/wine-session.sh" stop) \
    2> "$scratch/stderr" || fail "run-gui.sh ended with $? ($(cat "$scratch/stderr"))"
}
setup_of() { iconv -f UTF-16LE -t UTF-8 "${1%/}.state/setup.reg" 2>/dev/null | tr -d '\r'; }

# The user's own prefix: used as it is.
own=$scratch/own-prefix
mkdir -p "$own"
echo kept > "$own/user.reg"
run_gui "$own"
grep -qx "wine prefix=$own $build/bin/Gavelin.exe" "$scratch/calls" || fail "the program did not run in $own"
[ "$(cat "$own/user.reg")" = kept ] || fail "the user's prefix was changed"
[ ! -e "$own/.gavelin-ready" ] || fail "the user's prefix was stamped as the tests' own"
! grep -q '^wineboot\|regedit' "$scratch/calls" || fail "the user's prefix was set up anew"

# A prefix named but missing: made, with the Japanese fonts but without the tests' network provider.
new=$scratch/new-prefix
run_gui "$new"
grep -qx "wine prefix=$new $build/bin/Gavelin.exe" "$scratch/calls" || fail "the program did not run in $new"
grep -q '^wineboot --init' "$scratch/calls" || fail "the missing prefix was not made"
setup_of "$new" | grep -q 'Meiryo UI' || fail "the new prefix has no Japanese font replacements"
! setup_of "$new" | grep -q GavelinFakeNetwork || fail "the tests' network provider went into the user's prefix"

# The twin: WINEPREFIX unset takes the GUI's own prefix, set up as the tests' is (their provider included); the tests'
# prefix is neither made nor used.
gui=$build/wineprefix-gui
run_gui ""
grep -qx "wine prefix=$gui $build/bin/Gavelin.exe" "$scratch/calls" || fail "the program did not run in $gui"
setup_of "$gui" | grep -q GavelinFakeNetwork || fail "the GUI's prefix lacks the tests' provider"
[ ! -e "$build/wineprefix" ] || fail "the tests' prefix was made for the GUI"

# Once made, the GUI's prefix holds the user's hosts and settings: kept as it is, also under a newer setup.
echo 2 > "$gui/.gavelin-ready"
echo kept > "$gui/user.reg"
run_gui ""
grep -qx "wine prefix=$gui $build/bin/Gavelin.exe" "$scratch/calls" || fail "the program did not run in $gui again"
[ "$(cat "$gui/user.reg")" = kept ] || fail "the GUI's prefix was made anew"
! grep -q '^wineboot\|regedit' "$scratch/calls" || fail "the GUI's prefix was set up anew"

# WINEPREFIX naming the tests' prefix: refused, with the way out; nothing runs.
: > "$scratch/calls"
status=0
WINEPREFIX=$build/wineprefix/ DISPLAY=:$display GAVELIN_BUILD_DIR=$build timeout 60 "$scratch/root/tools/run-gui.sh" \
  > /dev/null 2> "$scratch/stderr" || status=$?
[ "$status" = 2 ] || fail "run-gui.sh in the tests' prefix ended with $status, not 2"
grep -q "is the tests' prefix.*$gui (leave WINEPREFIX unset)" "$scratch/stderr" || fail "the refusal names no way out"
! grep -q '^wine ' "$scratch/calls" || fail "a program ran in the tests' prefix"
echo "run-gui-own-prefix: the user's prefix kept as it is, a missing one made plainly; the GUI's own made as the" \
  "tests' and kept, the tests' refused"
