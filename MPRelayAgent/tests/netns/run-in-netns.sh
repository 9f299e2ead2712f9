#!/usr/bin/env bash
# run-in-netns.sh <build>/wine-env.sh program.exe [args...]
# Runs one Windows test program in a network namespace of its own: loopback plus a tun interface 10.213.0.1/24 that
# carries the broadcast routes, so the relay may broadcast with its default settings and nothing leaves the machine.
# Wine makes sockets in the wineserver, so a wineserver of its own starts inside; the build's prefix lies under a
# throw-away overlay, so that wineserver writes nothing back. Exit 77 (skipped) where namespaces cannot be made.
set -euo pipefail
env_file=$1; shift
# shellcheck source=/dev/null
. "$env_file"
prefix=$GAVELIN_WINEPREFIX
root=$(cd "$(dirname "$0")/../../.." && pwd)
[ -f "$prefix/.gavelin-ready" ] || WINEPREFIX=$prefix GAVELIN_DISPLAY=$GAVELIN_DISPLAY "$root/tools/wine-session.sh" start
# Probed inside a namespace of its own: the tun link goes away with it.
if ! unshare -n -m --propagation private sh -c 'ip tuntap add dev gvprobe0 mode tun' 2>/dev/null; then
  echo "run-in-netns: network namespaces are not available here" >&2
  exit 77
fi

exec unshare -n -m --propagation private /usr/bin/env bash -s -- "$prefix" "$@" <<'INNER'
set -euo pipefail
prefix=$1; shift
ip link set lo up
# Nobody reads the tun device: what leaves through it is dropped, and the namespace itself receives a copy of every
# broadcast.
ip tuntap add dev gvrelay0 mode tun
ip addr add 10.213.0.1/24 brd 10.213.0.255 dev gvrelay0
ip link set gvrelay0 up
ip route add 255.255.255.255/32 dev gvrelay0

scratch=$(mktemp -d /tmp/gavelin-relay-netns.XXXXXX)
cleanup() {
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
mkdir -p "$scratch/upper" "$scratch/work"
mount -t overlay overlay -o "lowerdir=$prefix,upperdir=$scratch/upper,workdir=$scratch/work" "$prefix"

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export GAVELIN_NETNS=1
# The wineserver and Wine's helpers must not hold the test runner's pipes.
setsid wineserver -p </dev/null >/dev/null 2>&1 &
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine "$@" </dev/null
INNER
