#!/usr/bin/env bash
# tools/tests/test-stops-its-session.sh: tools/test.sh stops only the Wine session that a run started for itself, and
# only once no other run holds it: the last of two test runs of one tree stops it, whichever started it and in either
# order of their ends; a session up before it (started by hand) stays up; a Windows program that a test left running
# (it outlives its test, as a child of the test's program may) does not keep the session up. It stopped the session
# at its end in every case, under the tests of another run and under whoever had started it. The scripts run in a copy
# of tools/ with stand-ins for the build step, ctest (one test, then it waits until the case lets its run end), Xvfb,
# the wineserver and wine.
set -euo pipefail
# shellcheck source=run-gui-stand-ins.sh
. "$(dirname "$0")/run-gui-stand-ins.sh"
quiet_build
wineserver_stand_in
# The test's program; with LEAVE_CHILD=1 it leaves a program of the prefix running, which the prefix's wineserver ends.
cat > "$scratch/bin/wine" <<WINE
#!/bin/sh
case "\$1" in
  test.exe) if [ -n "\${LEAVE_CHILD:-}" ]; then
              sleep 600 </dev/null >/dev/null 2>&1 &
              echo \$! > "$scratch/\$(basename "\$WINEPREFIX").program.pid"
            fi ;;
esac
WINE
cat > "$scratch/bin/ctest" <<CTEST
#!/bin/sh
"$scratch/root/tools/wine-run.sh" "$build/wine-env.sh" test.exe || exit
touch "$scratch/\$RUN.running"
while [ ! -e "$scratch/\$RUN.end" ]; do sleep 0.05; done
CTEST
chmod +x "$scratch"/bin/*

session() { WINEPREFIX=$build/wineprefix GAVELIN_DISPLAY=:$display "$scratch/root/tools/wine-session.sh" "$1"; }
up() { alive wineprefix.server && alive xvfb; }
down() { ! alive wineprefix.server && ! alive xvfb && ! alive wineprefix.program; }

declare -A runs=()
begin_run() {
  RUN=$1 LEAVE_CHILD=$2 GAVELIN_BUILD_DIR=$build timeout 120 "$scratch/root/tools/test.sh" \
    > /dev/null 2> "$scratch/$1.stderr" &
  runs[$1]=$!
  wait_for "[ -e '$scratch/$1.running' ] || ! kill -0 ${runs[$1]} 2>/dev/null" && [ -e "$scratch/$1.running" ] ||
    fail "$what: test run $1 did not get to its tests ($(cat "$scratch/$1.stderr"))"
}
end_run() {
  touch "$scratch/$1.end"
  local status=0
  wait "${runs[$1]}" || status=$?
  [ "$status" = 0 ] || fail "$what: test run $1 ended with $status ($(cat "$scratch/$1.stderr"))"
}

# The session before (up: started by hand), the runs in the order they begin and in the order they end, whether the
# test leaves a program running, and whether the session is up after the last run.
cases=(
  "-|a|a|-|down"
  "up|a|a|-|up"
  "-|a|a|child|down"
  "-|a b|a b|-|down"
  "-|a b|b a|-|down"
)
for case in "${cases[@]}"; do
  IFS='|' read -r before begin end child after <<< "$case"
  what="session ${before/-/down} before, runs begin [$begin] and end [$end]"
  [ "$child" = - ] || what+=", a program left running"
  rm -f "$scratch"/*.running "$scratch"/*.end "$scratch"/*.stderr
  [ "$before" != up ] || session start
  for run in $begin; do begin_run "$run" "${child/-/}"; done
  up || fail "$what: no session under the tests"
  ending=($end)
  for run in "${ending[@]::${#ending[@]}-1}"; do
    end_run "$run"
    up || fail "$what: test run $run stopped the session under the other's tests"
    grep -q "another run still uses $build/wineprefix" "$scratch/$run.stderr" ||
      fail "$what: test run $run does not say why the session stays up"
  done
  end_run "${ending[-1]}"
  if [ "$after" = up ]; then
    up || fail "$what: the session that was up before went down"
  else
    wait_for down || fail "$what: the session the runs started was left running"
  fi
  session stop
  wait_for down || fail "$what: the session did not stop"
done
echo "test-stops-its-session: the last test run stops what the runs started, a session up before stays, a program" \
  "left running keeps nothing up"
