#!/usr/bin/env bash
# run-in-netns.sh <build>/wine-env.sh program.exe [args...]
# Runs one Windows test program in a network namespace of its own, with a wineserver of its own started inside it
# (Wine makes sockets in the wineserver, so a server outside would keep them outside). The build's prefix is laid
# under a throw-away overlay, so the inner wineserver is a different one and writes nothing back.
# Exit 77 (skipped) when this machine cannot make namespaces.
set -euo pipefail
env_file=$1; shift
# shellcheck source=/dev/null
. "$env_file"
prefix=$GAVELIN_WINEPREFIX
root=$(cd "$(dirname "$0")/../../../../.." && pwd)
# The build's prefix is made on first use by the Wine session (it keeps its own wineserver outside, as for any test).
[ -f "$prefix/.gavelin-ready" ] || WINEPREFIX=$prefix GAVELIN_DISPLAY=$GAVELIN_DISPLAY "$root/tools/wine-session.sh" start
if ! command -v python3 >/dev/null || ! unshare -n -m --propagation private true 2>/dev/null; then
  echo "run-in-netns: network namespaces (or python3) are not available here" >&2
  exit 77
fi

router=$(dirname "$0")/icmp-router.py
exec unshare -n -m --propagation private /usr/bin/env bash -s -- "$prefix" "$router" "$@" <<'INNER'
set -euo pipefail
prefix=$1; router=$2; shift 2
ip link set lo up
# Routed to lo but no local address: nothing answers.
ip route add 127.213.0.0/24 dev lo
# A documentation network behind a tun device, where a router stand-in answers (see icmp-router.py).
ip tuntap add dev gvtun0 mode tun
ip addr add 192.0.2.1/24 dev gvtun0
ip link set gvtun0 up

router_pid=
scratch=$(mktemp -d /tmp/gavelin-netns.XXXXXX)
cleanup() {
  if [ -n "$router_pid" ]; then kill "$router_pid" 2>/dev/null || true; wait "$router_pid" 2>/dev/null || true; fi
  if mountpoint -q "$prefix"; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    umount "$prefix" 2>/dev/null || true
  fi
  umount "$scratch" 2>/dev/null || true
  rmdir "$scratch" 2>/dev/null || true
}
trap cleanup EXIT
mount -t tmpfs tmpfs "$scratch"
python3 "$router" gvtun0 120 </dev/null >"$scratch/router.out" 2>&1 &
router_pid=$!
for _ in $(seq 50); do grep -q ready "$scratch/router.out" 2>/dev/null && break; sleep 0.1; done
mkdir -p "$scratch/upper" "$scratch/work"
mount -t overlay overlay -o "lowerdir=$prefix,upperdir=$scratch/upper,workdir=$scratch/work" "$prefix"

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export GAVELIN_NETNS=1
# The wineserver and Wine's helpers must not hold the test runner's pipes.
setsid wineserver -p </dev/null >/dev/null 2>&1 &
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine "$@" </dev/null
INNER
