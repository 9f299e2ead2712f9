# Sourced by the tests of tools/run-gui.sh and tools/wine-session.sh: a free X display number of their own in $display,
# a scratch folder with a copy of the scripts under test in $scratch/root/tools (the build step, Wine's programs and the
# wineserver are the test's own to write, into $scratch/bin), an Xvfb stand-in that only opens the display's socket
# and writes its lock file (its pid in $scratch/xvfb.pid, each call in $scratch/xvfb-calls), a build folder $build with
# an empty Gavelin.exe and its wine-env.sh, and PATH and TMPDIR on the scratch folder. Nothing of the caller's Wine
# session (a test run exports its prefix and display) reaches the scripts. At the end the Xvfb stand-in, its socket,
# the display's lock file and the scratch folder go, after the test's own cleanup_first when it defines one.
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
cleanup() {
  if declare -F cleanup_first >/dev/null; then cleanup_first; fi
  if [ -f "$scratch/xvfb.pid" ]; then
    # Gone before the display is given back: a stand-in still dying would take the next taker's socket along.
    local xvfb
    xvfb=$(cat "$scratch/xvfb.pid")
    kill "$xvfb" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.05; done
  fi
  rm -f "${xsocket:-}" "${xlock:-}"
  rm -rf "$scratch"
}
trap cleanup EXIT
# The display is taken as an X server takes it, by creating its lock file where there is none, so that neither a real
# server nor the tests of another tree tested side by side take it meanwhile. The lock file stays the test's until the
# end: the Xvfb stand-in writes its pid into it and leaves it behind when stopped (it takes only its socket along).
display=
for n in $(seq 900 999 | shuf); do
  [ ! -e "/tmp/.X11-unix/X$n" ] || continue
  if (set -C; printf '%10d\n' $$ > "/tmp/.X$n-lock") 2>/dev/null; then display=$n; break; fi
done
[ -n "$display" ] || { echo "$(basename "$0"): no free X display between :900 and :999" >&2; exit 1; }
xsocket=/tmp/.X11-unix/X$display
xlock=/tmp/.X$display-lock

mkdir -p "$scratch/bin" "$scratch/root/tools"
cp "$root/tools/run-gui.sh" "$root/tools/build-folder.sh" "$root/tools/wine-session.sh" "$scratch/root/tools/"
printf '#!/bin/sh\necho "$1"\n' > "$scratch/bin/winepath"
cat > "$scratch/bin/Xvfb" <<XVFB
#!/bin/sh
echo "Xvfb \$*" >> "$scratch/xvfb-calls"
echo \$\$ > "$scratch/xvfb.pid"
printf '%10d\n' \$\$ > "$xlock"
mkdir -p /tmp/.X11-unix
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

build=$scratch/build
mkdir -p "$build/bin"
: > "$build/bin/Gavelin.exe"
cat > "$build/wine-env.sh" <<ENV
GAVELIN_WINEPREFIX='$build/wineprefix'
GAVELIN_DISPLAY=':$display'
GAVELIN_RERUN_LOG='$build/wine-reruns.log'
export GAVELIN_FAKE_NETWORK_PROVIDER='$build/GavelinFakeNetworkProvider.dll'
ENV
