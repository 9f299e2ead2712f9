#!/usr/bin/env bash
# tools/tests/demo-beside-test.sh: tools/demo.sh prepares the build's Wine prefix while a tools/test.sh of the same
# build is making it. The demo holds the prefix as a test run does: the test run keeps its session, which the test
# run stops at its end. The demo's stop at the end of its preparation ended the test run's session under its tests.
# The scripts run in a copy of tools/ with stand-ins for the build step, ctest (it waits until the test lets it end),
# Xvfb, the wineserver, wine, wineboot (it makes the prefix once the test lets it), sudo and unshare (no namespaces
# here, so the demo ends after its preparation).
set -euo pipefail
# shellcheck source=run-gui-stand-ins.sh
. "$(dirname "$0")/run-gui-stand-ins.sh"
cp "$root/tools/demo.sh" "$scratch/root/tools/"
quiet_build
wineserver_stand_in
cat > "$scratch/bin/wineboot" <<WINEBOOT
#!/bin/sh
touch "$scratch/making"
while [ -d "$scratch" ] && [ ! -e "$scratch/made" ]; do sleep 0.05; done
WINEBOOT
printf '#!/bin/sh\n' > "$scratch/bin/wine"
printf '#!/bin/sh\nexec "$@"\n' > "$scratch/bin/sudo"
printf '#!/bin/sh\nexit 1\n' > "$scratch/bin/unshare"
cat > "$scratch/bin/ctest" <<CTEST
#!/bin/sh
touch "$scratch/testing"
while [ -d "$scratch" ] && [ ! -e "$scratch/tested" ]; do sleep 0.05; done
CTEST
chmod +x "$scratch"/bin/*

# The stand-ins that wait end with the scratch folder; the test run is ended with the stand-ins at the end.
GAVELIN_BUILD_DIR=$build timeout 120 "$scratch/root/tools/test.sh" > /dev/null 2> "$scratch/test-stderr" &
test_run=$!
echo "$test_run" > "$scratch/test-run.pid"
wait_for '[ -e "$scratch/making" ]' || fail "the test run did not start making the prefix"

GAVELIN_BUILD_DIR=$build timeout 120 "$scratch/root/tools/demo.sh" > "$scratch/demo-stdout" 2> "$scratch/stderr" &
demo=$!
wait_for 'grep -q "preparing the build" "$scratch/demo-stdout"' || fail "the demo did not come to preparing the prefix"
touch "$scratch/made"
status=0
wait "$demo" || status=$?
grep -q "network namespaces or tun devices are not available" "$scratch/stderr" ||
  fail "the demo ended with $status before its namespace"
wait_for '[ -e "$scratch/testing" ]' || fail "the test run did not get to its tests"
alive wineprefix.server && alive xvfb || fail "the demo's preparation stopped the test run's session under its tests"

touch "$scratch/tested"
status=0
wait "$test_run" || status=$?
[ "$status" = 0 ] || fail "the test run ended with $status ($(cat "$scratch/test-stderr"))"
wait_for '! alive wineprefix.server && ! alive xvfb' || fail "the test run left its session running"
echo "demo-beside-test: the demo's preparation left the test run's session to the test run"
