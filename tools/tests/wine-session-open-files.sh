#!/usr/bin/env bash
# tools/tests/wine-session-open-files.sh: the wineserver and the programs of a Wine session may open as many files as
# the hard limit allows, also when the caller's soft limit is the usual 1024 (a login's): the tests that flood a
# service with connections ran out of them. Xvfb, the wineserver and Wine are stand-ins that note the limit they got.
set -euo pipefail
hard=$(ulimit -Hn)
if [ "$hard" != unlimited ] && [ "$hard" -le 1024 ]; then
  echo "wine-session-open-files: the hard limit of open files is $hard here; nothing to raise"
  exit 77
fi
ulimit -Sn 1024
# shellcheck source=run-gui-stand-ins.sh
. "$(dirname "$0")/run-gui-stand-ins.sh"
for program in wineserver wine wineboot; do
  printf '#!/bin/sh\necho "%s $(ulimit -n)" >> "%s"\n' "$program" "$scratch/limits" > "$scratch/bin/$program"
done
chmod +x "$scratch"/bin/*

WINEPREFIX=$build/wineprefix GAVELIN_DISPLAY=:$display timeout 60 "$scratch/root/tools/wine-session.sh" run x.exe
WINEPREFIX=$build/wineprefix GAVELIN_DISPLAY=:$display timeout 60 "$scratch/root/tools/wine-session.sh" stop
for program in wineserver wine; do
  grep -q "^$program " "$scratch/limits" || { echo "FAIL: $program did not run" >&2; exit 1; }
  if grep "^$program " "$scratch/limits" | grep -vqx "$program $hard"; then
    echo "FAIL: $program got a soft limit of open files below the hard limit ($hard):" >&2
    sed 's/^/  /' "$scratch/limits" >&2
    exit 1
  fi
done
echo "wine-session-open-files: the session's wineserver and programs may open $hard files"
