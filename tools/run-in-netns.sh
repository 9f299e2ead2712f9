#!/usr/bin/env bash
# run-in-netns.sh <setup.sh> <build>/wine-env.sh program.exe [args...]
# Runs one Windows test program in a network namespace of its own, with a wineserver of its own started inside it
# (Wine makes sockets in the wineserver, so a server outside would keep them outside). The build's prefix is laid
# under a throw-away overlay, so the inner wineserver is a different one and writes nothing back.
# <setup.sh> is sourced inside the namespace after loopback is up: it adds the links and routes its test needs, may
# start helpers (kept in $scratch, a tmpfs of its own) and may define netns_teardown to stop them again. A setup that
# sets netns_display=1 gets the build's X display (its server's socket file reaches across network namespaces; the
# abstract socket does not); every other test runs without one.
# Exit 77 (skipped) when this machine cannot make namespaces or tun devices.
set -euo pipefail
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
env_file=$2
shift 2
# shellcheck source=/dev/null
. "$env_file"
prefix=$GAVELIN_WINEPREFIX
root=$(cd "$(dirname "$0")/.." && pwd)
# The build's prefix is made on first use by the Wine session (it keeps its own wineserver outside, as for any test).
[ -f "$prefix/.gavelin-ready" ] || WINEPREFIX=$prefix GAVELIN_DISPLAY=$GAVELIN_DISPLAY "$root/tools/wine-session.sh" start
# Probed inside a namespace of its own: the tun link goes away with it.
if ! command -v python3 >/dev/null ||
   ! unshare -n -m --propagation private sh -c 'ip tuntap add dev gvprobe0 mode tun' 2>/dev/null; then
  echo "run-in-netns: network namespaces are not available here" >&2
  exit 77
fi

exec unshare -n -m --propagation private /usr/bin/env bash -s -- "$prefix" "$setup" "$GAVELIN_DISPLAY" "$@" <<'INNER'
set -euo pipefail
prefix=$1; setup=$2; build_display=$3; shift 3
ip link set lo up

scratch=$(mktemp -d /tmp/gavelin-netns.XXXXXX)
cleanup() {
  if declare -F netns_teardown >/dev/null; then netns_teardown || true; fi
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
# shellcheck source=/dev/null
. "$setup"
mkdir -p "$scratch/upper" "$scratch/work"
mount -t overlay overlay -o "lowerdir=$prefix,upperdir=$scratch/upper,workdir=$scratch/work" "$prefix"

display=
if [ "${netns_display:-0}" = 1 ]; then
  display=$build_display
  socket=${display#:}
  if [ ! -S "/tmp/.X11-unix/X${socket%%.*}" ]; then
    echo "run-in-netns: no X server on $display (tools/wine-session.sh start brings it up)" >&2
    exit 1
  fi
fi
export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=$display
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 GAVELIN_NETNS=1
# The wineserver and Wine's helpers must not hold the test runner's pipes.
setsid wineserver -p </dev/null >/dev/null 2>&1 &
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine "$@" </dev/null
INNER
