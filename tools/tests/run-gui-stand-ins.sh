# Sourced by the tests of tools/run-gui.sh and tools/wine-session.sh: a free X display number of their own in $display
# (take_display takes one more, into $taken), a scratch folder with a copy of the scripts under test in
# $scratch/root/tools (the build step, Wine's programs and the wineserver are the test's own to write, into
# $scratch/bin), an Xvfb stand-in that only opens the display's socket and writes its lock file (its pid in
# $scratch/xvfb.pid, each call in $scratch/xvfb-calls), a build folder $build with an empty Gavelin.exe and its
# wine-env.sh, and PATH and TMPDIR on the scratch folder. Nothing of the caller's Wine session (a test run exports its
# prefix and display) reaches the scripts. At the end the Xvfb stand-in, the sockets and lock files of the displays
# taken and the scratch folder go, after the process group of a tools/run-gui.sh that the test started with setsid
# (its pid in $gui) and every stand-in that noted its pid in $scratch/*.pid. fail prints the case's stderr and calls
# (when the test keeps them in $scratch) and ends the test; wineserver_stand_in writes a wineserver that behaves as
# Wine's does towards the session script; quiet_build makes the build step and wineboot do nothing; alive <name> and
# wait_for <condition> watch the stand-ins.
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
displays=()
gui=
cleanup() {
  if [ -n "$gui" ]; then kill -- "-$gui" 2>/dev/null || true; fi
  local pid
  for pid in "$scratch"/*.pid; do
    case $pid in */xvfb.pid) continue ;; esac
    [ -f "$pid" ] || continue
    kill "$(cat "$pid")" 2>/dev/null || true
  done
  if [ -f "$scratch/xvfb.pid" ]; then
    # Gone before the display is given back: a stand-in still dying would take the next taker's socket along.
    local xvfb
    xvfb=$(cat "$scratch/xvfb.pid")
    kill "$xvfb" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.05; done
  fi
  local n
  for n in "${displays[@]}"; do rm -f "/tmp/.X11-unix/X$n" "/tmp/.X$n-lock"; done
  rm -rf "$scratch"
}
trap cleanup EXIT
# The display is taken as an X server takes it, by creating its lock file where there is none, so that neither a real
# server nor the tests of another tree tested side by side take it meanwhile. The lock file stays the test's until the
# end: the Xvfb stand-in writes its pid into it and leaves it behind when stopped (it takes only its socket along).
take_display() {
  local n
  for n in $(seq 900 999 | shuf); do
    [ ! -e "/tmp/.X11-unix/X$n" ] || continue
    if (set -C; printf '%10d\n' $$ > "/tmp/.X$n-lock") 2>/dev/null; then
      displays+=("$n")
      taken=$n
      return 0
    fi
  done
  echo "$(basename "$0"): no free X display between :900 and :999" >&2
  exit 1
}
take_display
display=$taken
xsocket=/tmp/.X11-unix/X$display
xlock=/tmp/.X$display-lock

mkdir -p "$scratch/bin" "$scratch/root/tools"
for tool in run-gui.sh test.sh wine-run.sh build-folder.sh wine-session.sh; do
  cp "$root/tools/$tool" "$scratch/root/tools/"
done
printf '#!/bin/sh\necho "$1"\n' > "$scratch/bin/winepath"
cat > "$scratch/bin/Xvfb" <<XVFB
#!/bin/sh
echo "Xvfb \$*" >> "$scratch/xvfb-calls"
echo \$\$ > "$scratch/xvfb.pid"
printf '%10d\n' \$\$ > "$xlock"
mkdir -p -m 1777 /tmp/.X11-unix
exec python3 -c '
import os, signal, socket, time
def stop(*_):
    try:
        os.unlink("$xsocket")
    finally:
        os._exit(0)
signal.signal(signal.SIGTERM, stop)
s = socket.socket(socket.AF_UNIX)
s.bind("$xsocket")
time.sleep(600)'
XVFB
chmod +x "$scratch/bin/winepath" "$scratch/bin/Xvfb"
export PATH=$scratch/bin:$PATH TMPDIR=$scratch
unset WINEPREFIX GAVELIN_DISPLAY GAVELIN_BUILD_DIR GAVELIN_RERUN_LOG GAVELIN_FAKE_NETWORK_PROVIDER DISPLAY

fail() {
  echo "FAIL: $*" >&2
  local kept
  for kept in stderr calls; do [ -e "$scratch/$kept" ] && sed "s/^/  $kept: /" "$scratch/$kept" >&2; done
  exit 1
}

# The persistent wineserver (-p) of a prefix lives until -k, which ends it and the program of that prefix; -w waits
# while it lives, and a second one ends at once. Their pids are in $scratch/<prefix's name>.server.pid and (written by
# the wine stand-in) <prefix's name>.program.pid.
wineserver_stand_in() {
  cat > "$scratch/bin/wineserver" <<SERVER
#!/bin/sh
name=\$(basename "\$WINEPREFIX")
server=$scratch/\$name.server.pid
case "\$*" in
  *-k*) for p in "\$server" "$scratch/\$name.program.pid"; do [ -f "\$p" ] && kill "\$(cat "\$p")" 2>/dev/null; done
        exit 0 ;;
  *-w*) while [ -f "\$server" ] && kill -0 "\$(cat "\$server")" 2>/dev/null; do sleep 0.05; done ;;
  *-p*) [ -f "\$server" ] && kill -0 "\$(cat "\$server")" 2>/dev/null && exit 2
        echo \$\$ > "\$server"; exec sleep 600 ;;
esac
SERVER
  chmod +x "$scratch/bin/wineserver"
}
# A wine stand-in that notes in $scratch/program-display the display a program (an .exe) was started on.
display_noting_wine() {
  printf '#!/bin/sh\ncase "$1" in *.exe) echo "$DISPLAY" > "%s/program-display" ;; esac\n' "$scratch" \
    > "$scratch/bin/wine"
  chmod +x "$scratch/bin/wine"
}
# Whether the stand-in whose pid is in $scratch/<name>.pid runs. One that ended counts as gone at once, though it may
# stay a zombie for a while, until the process that inherited it collects it.
alive() {
  local pid
  pid=$(cat "$scratch/$1.pid" 2>/dev/null) || return 1
  [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" != Z ] && kill -0 "$pid" 2>/dev/null
}
wait_for() { for _ in $(seq 600); do eval "$1" && return 0; sleep 0.05; done; return 1; }
quiet_build() {
  printf '#!/bin/sh\n' > "$scratch/root/tools/build.sh"
  printf '#!/bin/sh\n' > "$scratch/bin/wineboot"
  chmod +x "$scratch/root/tools/build.sh" "$scratch/bin/wineboot"
}

build=$scratch/build
mkdir -p "$build/bin"
: > "$build/bin/Gavelin.exe"
cat > "$build/wine-env.sh" <<ENV
GAVELIN_WINEPREFIX='$build/wineprefix'
GAVELIN_DISPLAY=':$display'
GAVELIN_RERUN_LOG='$build/wine-reruns.log'
export GAVELIN_FAKE_NETWORK_PROVIDER='$build/GavelinFakeNetworkProvider.dll'
ENV
