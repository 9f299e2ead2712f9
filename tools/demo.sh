#!/usr/bin/env bash
# tools/demo.sh: builds everything and runs the system's main job end to end under Wine, then shows what arrived.
#
# Inside a network namespace of its own (nothing reaches the real network), with two throw-away Wine prefixes laid
# over the build's prefix: "console", the administrator's workstation, and "host", a controlled host of the network
# that runs the relay service and the agent service for real under Wine's service manager. GavelinDemoSetup.exe fills
# the console's user key with four demonstration hosts; then GavelinConsole.exe
#   /ON:group A          wakes three hosts: one by the direct broadcast sender, one through the relay sender and the
#                        relay service, one through the HTTP forwarder (a small page on the namespace's own address);
#   /OFF:host /本社/サーバー1  powers one host off through the agent power module and the agent service, whose real
#                        power call ends every process of the "host" prefix and nothing else.
# A listener prints every 102-byte magic packet that arrives, the page prints its request, and the agent's log file
# and the end of the "host" prefix show the power-off.
#
# The build and the build's Wine prefix are the caller's own; only the namespace part needs root, and a caller other
# than root runs just that part through sudo (asked before the build, and again after it if the build outlasted
# sudo's memory of the password). The build's own output shows its progress; the demo takes about a minute after it.
# GAVELIN_DEMO_TRACE=1 traces every step inside the namespace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GAVELIN_BUILD_DIR:-$root/build}

# Nothing in the caller's tree is root's: a build folder or prefix that root made would stop the caller's own later runs
# (tools/test.sh), and Wine refuses a prefix that another user owns.
as_root=()
if [ "$(id -u)" != 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "tools/demo.sh: the network namespace needs root: run it as root, or install sudo (apt-get install sudo)" \
      "and give this user the right to use it" >&2
    exit 1
  fi
  # The password, if sudo asks for one, now rather than after the build; a refusal ends the demo before it builds.
  echo "== sudo, for the network namespace after the build (asked now; asked again then if the build takes longer" \
    "than sudo remembers the password, 15 minutes by default)"
  sudo true || { echo "tools/demo.sh: sudo refused; the network namespace needs root" >&2; exit 1; }
  as_root=(sudo)
fi

# Shown as it goes: on a new machine the install and the build take many minutes.
echo "== building (tools/build.sh: installs what is missing, then builds)"
if ! "$root/tools/build.sh" "$build"; then
  echo "tools/demo.sh: the build failed" >&2
  exit 1
fi
# shellcheck source=/dev/null
. "$build/wine-env.sh"
# The build's prefix (made once by the test session) is the lower layer of both demo prefixes.
if [ ! -f "$GAVELIN_WINEPREFIX/.gavelin-ready" ]; then
  echo "== preparing the build's Wine prefix (once)"
  # Held as a test run holds it: a tools/test.sh making the prefix at the same moment keeps its session, which only
  # the last run to end stops.
  (export WINEPREFIX=$GAVELIN_WINEPREFIX GAVELIN_DISPLAY
   exec 7>"${WINEPREFIX%/}.in-use"
   flock -s 7
   trap '"$root/tools/wine-session.sh" leave' EXIT
   "$root/tools/wine-session.sh" join)
fi
[ ${#as_root[@]} = 0 ] || echo "== the network namespace, through sudo"
if ! "${as_root[@]}" unshare -n -m --propagation private sh -c 'ip tuntap add dev gvprobe0 mode tun' 2>/dev/null; then
  echo "tools/demo.sh: network namespaces or tun devices are not available here" >&2
  exit 1
fi

# The namespace part, as root: it only reads the build and the prefix (the lower layer of two overlays whose upper
# layers, like everything else it writes, live on a tmpfs of its own that goes with it).
exec "${as_root[@]}" env GAVELIN_DEMO_TRACE="${GAVELIN_DEMO_TRACE:-}" \
  unshare -n -m --propagation private /usr/bin/env bash -s -- "$root" "$build" "$GAVELIN_WINEPREFIX" <<'INNER'
set -euo pipefail
[ -n "${GAVELIN_DEMO_TRACE:-}" ] && set -x
root=$1; build=$2; lower=$3
bin=$build/bin
subnet=10.77.0
key=demo-key

# The namespace's network: loopback and one subnet on a tun device that nobody reads, so that broadcasts go out on it
# (and the namespace receives its own copy) while nothing can leave. The addresses stand for the machines.
ip link set lo up
ip tuntap add dev gvdemo0 mode tun
ip addr add $subnet.1/24 brd $subnet.255 dev gvdemo0
for machine in 20 30 40; do ip addr add $subnet.$machine/24 dev gvdemo0; done
ip link set gvdemo0 up
ip route add 255.255.255.255/32 dev gvdemo0

scratch=$(mktemp -d /tmp/gavelin-demo.XXXXXX)
mount -t tmpfs tmpfs "$scratch"
helpers=()
cleanup() {
  for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  for prefix in "$scratch/console" "$scratch/host"; do
    if mountpoint -q "$prefix"; then
      WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
      WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1 || true
      umount "$prefix" 2>/dev/null || true
    fi
  done
  umount "$scratch" 2>/dev/null || true
  rmdir "$scratch" 2>/dev/null || true
}
trap cleanup EXIT

export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
for name in console host; do
  mkdir -p "$scratch/$name" "$scratch/$name.upper" "$scratch/$name.work"
  mount -t overlay overlay -o "lowerdir=$lower,upperdir=$scratch/$name.upper,workdir=$scratch/$name.work" "$scratch/$name"
  # The prefix names the folder in /tmp of its wineserver's socket, which is the owner's of the build's prefix (a
  # caller other than root) and refused to root: without the name each prefix gets a folder of root's own.
  rm -f "$scratch/$name/wineserver"
done
in_console() { WINEPREFIX=$scratch/console "$@"; }
in_host() { WINEPREFIX=$scratch/host "$@"; }
# Each prefix's wineserver is started here, inside the namespace, so that its sockets are made in it.
in_console setsid wineserver -p </dev/null >/dev/null 2>&1 &
in_host setsid wineserver </dev/null >/dev/null 2>&1 &
in_console wine cmd /c exit </dev/null >/dev/null 2>&1 || true
in_host wine cmd /c exit </dev/null >/dev/null 2>&1 || true

echo "== the wire: a listener for magic packets (UDP 9) and the forwarding page (http://$subnet.40:8080/wake)"
python3 -u "$root/tools/demo/wire_listener.py" 9 >"$scratch/wire.log" 2>&1 &
helpers+=($!)
python3 -u "$root/tools/demo/forward_page.py" $subnet.40 8080 $subnet.255 9 >"$scratch/page.log" 2>&1 &
helpers+=($!)

echo "== host prefix: relay service (broadcasts to $subnet.255:9) and agent service (key code \"$key\") as services"
hkey_agent='HKLM\SOFTWARE\Tanwick\Gavelin Agent\Settings'
hkey_relay='HKLM\SOFTWARE\Tanwick\Varud Ozurer Uvave Rodur\Settings'
{
  in_host wine reg add "$hkey_relay" /v BroadcastAddress /t REG_SZ /d $subnet.255 /f
  in_host wine reg add "$hkey_relay" /v MagicPacketPort /t REG_DWORD /d 9 /f
  in_host wine reg add "$hkey_relay" /v BindAddress /t REG_SZ /d $subnet.30 /f
  in_host wine reg add "$hkey_agent" /v BindAddress /t REG_SZ /d $subnet.20 /f
  in_host wine reg add "$hkey_agent" /v LogFile /t REG_SZ /d 'C:\agent.log' /f
  in_host wine reg add "$hkey_agent" /v LogLevel /t REG_DWORD /d 1 /f
  in_host wine "$bin/GVAgentSvc.exe" /Install /Key "$key" /Service
  in_host wine "$bin/GVRelaySvc.exe" /Service
  in_host wine net start GVRELAYSVC
  in_host wine net start GVAGENTSVC
} </dev/null >"$scratch/host-setup.log" 2>&1 || { cat "$scratch/host-setup.log"; exit 1; }
# Listening, seen from the namespace's socket table (a test connection would show up in the services' logs).
listening() { [ -n "$(ss -Hltn "src $1 and sport = :$2")" ]; }
for _ in $(seq 150); do listening $subnet.30 8109 && listening $subnet.20 8147 && break; sleep 0.2; done
listening $subnet.30 8109 && listening $subnet.20 8147 ||
  { echo "the services did not start"; cat "$scratch/host-setup.log"; exit 1; }

echo "== console prefix: the demonstration's settings and hosts (GavelinDemoSetup.exe)"
in_console wine "$build/demo/GavelinDemoSetup.exe" $subnet $subnet.30 "http://$subnet.40:8080/wake" $subnet.20 "$key" </dev/null

run_console() {
  echo
  echo "\$ GavelinConsole $*"
  set +e
  in_console wine "$bin/GavelinConsole.exe" "$@" </dev/null | iconv -f CP932 -t UTF-8
  local code=${PIPESTATUS[0]}
  set -e
  echo "(exit code $code)"
}
run_console /ON:group A
run_console /OFF:host "/本社/サーバー1"

# The power-off ends every process of the host prefix: both services stop listening.
host_ended=no
for _ in $(seq 150); do
  if ! listening $subnet.20 8147 && ! listening $subnet.30 8109; then host_ended=yes; break; fi
  sleep 0.2
done

echo
echo "== what arrived on the wire"
cat "$scratch/wire.log"
echo
echo "== what the forwarding page received"
cat "$scratch/page.log"
echo
echo "== the agent's log file (host prefix, C:\\agent.log)"
iconv -f CP932 -t UTF-8 "$scratch/host/drive_c/agent.log" 2>/dev/null || cat "$scratch/host/drive_c/agent.log"
echo
echo "== the host prefix after the power-off"
if [ $host_ended = yes ]; then
  echo "the agent service and the relay service of the host prefix are gone (nothing listens on $subnet.20:8147"
  echo "and $subnet.30:8109); the console prefix still runs:"
else
  echo "the host prefix's services still listen"
fi
in_console wine cmd /c echo   console prefix answers </dev/null 2>/dev/null | tr -d '\r'
INNER
