#!/usr/bin/env bash
# tools/tests/tools-tests-side-by-side.sh: the tools' own tests of two trees tested side by side (TESTING.md) each take
# an X display of their own; with a fixed display, the second refused to run while the first held it, or both drove
# the same Xvfb. One tools test runs; once its display's socket is there, the same test runs beside it, and both pass.
set -euo pipefail
test=$(cd "$(dirname "$0")" && pwd)/run-gui-stops-its-session.sh
scratch=$(mktemp -d)
first=
cleanup() {
  if [ -n "$first" ]; then kill "$first" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for run in first second; do [ -e "$scratch/$run" ] && sed "s/^/  $run: /" "$scratch/$run" >&2; done
  exit 1
}

sockets() { ls /tmp/.X11-unix 2>/dev/null || true; }
sockets > "$scratch/before"
bash "$test" > "$scratch/first" 2>&1 &
first=$!
started=no
for _ in $(seq 600); do
  if [ -n "$(sockets | grep -vxFf "$scratch/before")" ]; then started=yes; break; fi
  kill -0 "$first" 2>/dev/null || break
  sleep 0.05
done
[ "$started" = yes ] || fail "the first test never opened a display"
status=0
bash "$test" > "$scratch/second" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the test beside it ended with $status"
status=0
wait "$first" || status=$?
first=
[ "$status" = 0 ] || fail "the first test ended with $status"
echo "tools-tests-side-by-side: two runs of a tools test side by side, each on a display of its own"
