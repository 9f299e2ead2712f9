#!/usr/bin/env bash
# tools/tests/run-gui-stops-its-session.sh: tools/run-gui.sh ends the Xvfb and the wineserver it started once the
# program ends, by itself or on Ctrl+C; a session that was up before it stays up, and so does one that another run
# of the GUI's prefix holds when the program ends. The scripts run in a copy of tools/ whose build step does nothing;
# Xvfb, the wineserver and the program are stand-ins (a stopped wineserver ends every process of the prefix, as Wine's
# does).
set -euo pipefail
# shellcheck source=run-gui-stand-ins.sh
. "$(dirname "$0")/run-gui-stand-ins.sh"
quiet_build
wineserver_stand_in
# A Wine program run before the session (winepath, outside the session script, which exports WINEARCH) starts a
# wineserver of its own, which Wine's helpers keep up.
cat > "$scratch/bin/winepath" <<WINEPATH
#!/bin/sh
server=$scratch/\$(basename "\$WINEPREFIX").server.pid
if [ -z "\${WINEARCH:-}" ] && ! { [ -f "\$server" ] && kill -0 "\$(cat "\$server")" 2>/dev/null; }; then
  setsid sh -c 'echo \$\$ > "\$0"; exec sleep 600' "\$server" </dev/null >/dev/null 2>&1 &
fi
echo "\$1"
WINEPATH
# The program (the desktop window with Gavelin.exe in it) runs until the test closes it.
cat > "$scratch/bin/wine" <<WINE
#!/bin/sh
case "\$*" in
  explorer*) echo \$\$ > "$scratch/\$(basename "\$WINEPREFIX").program.pid"
             while [ ! -e "$scratch/close" ]; do sleep 0.05; done ;;
esac
WINE
chmod +x "$scratch"/bin/* "$scratch/root/tools/build.sh"

prefix=$build/wineprefix-gui
session() { WINEPREFIX=$prefix GAVELIN_DISPLAY=:$display "$scratch/root/tools/wine-session.sh" "$1"; }
server=wineprefix-gui.server
program=wineprefix-gui.program

# How the program ends (closed, ctrl-c); whether the session was up before (up), a wineserver that this script did not
# start serves the prefix (foreign: a prefix of the user's own in use), or another run holds the prefix while the
# program ends (held); and whether the Xvfb and the wineserver run after it.
cases=(
  "closed|-|gone|gone"
  "ctrl-c|-|gone|gone"
  "closed|up|up|up"
  "ctrl-c|up|up|up"
  "closed|foreign|gone|up"
  "closed|held|up|up"
)
for case in "${cases[@]}"; do
  IFS='|' read -r ending before xvfb_after server_after <<< "$case"
  what="$ending, session $before before"
  rm -f "$scratch/close" "$scratch/held" "$scratch"/*.pid
  [ "$before" != up ] || session start
  if [ "$before" = foreign ]; then
    WINEPREFIX=$prefix setsid wineserver -p </dev/null >/dev/null 2>&1 &
    wait_for 'alive $server' || fail "$what: the foreign wineserver did not start"
  fi
  # run-gui.sh leads a process group of its own, as in a terminal, where Ctrl+C reaches the whole group (and it does
  # not ignore SIGINT, as a command in the background of a script does).
  GAVELIN_BUILD_DIR=$build env --default-signal=INT setsid "$scratch/root/tools/run-gui.sh" \
    > /dev/null 2> "$scratch/stderr" &
  gui=$!
  wait_for 'alive $program' || fail "$what: the program did not start"
  alive xvfb && alive "$server" || fail "$what: no session under the program"
  holder=
  if [ "$before" = held ]; then
    (exec 7> "$prefix.in-use"; flock -s 7; touch "$scratch/held"; exec sleep 600) &
    holder=$!
    wait_for '[ -e "$scratch/held" ]' || fail "$what: the other run's hold was not taken"
  fi
  case $ending in
    closed) touch "$scratch/close" ;;
    ctrl-c) kill -INT -- "-$gui" ;;
  esac
  status=0
  wait_for '! kill -0 $gui 2>/dev/null' || fail "$what: run-gui.sh did not end"
  wait "$gui" || status=$?
  gui=
  if [ "$ending" = closed ] && [ "$status" != 0 ]; then fail "$what: run-gui.sh ended with $status"; fi
  if [ "$xvfb_after" = gone ]; then
    wait_for '! alive xvfb' || fail "$what: the Xvfb it started still runs"
  else
    alive xvfb || fail "$what: the Xvfb that it did not start alone went down"
  fi
  if [ "$server_after" = gone ]; then
    wait_for '! alive $server' || fail "$what: the wineserver it started still runs"
    wait_for '! alive $program' || fail "$what: the program still runs"
  else
    alive "$server" || fail "$what: the wineserver that it did not start alone went down"
  fi
  if [ -n "$holder" ]; then
    grep -q "another run still uses $prefix" "$scratch/stderr" || fail "$what: it does not say why it stays up"
    kill "$holder"
    wait "$holder" 2>/dev/null || true
  fi
  session stop
  wait_for '! alive xvfb && ! alive $server' || fail "$what: the session did not stop"
done
echo "run-gui-stops-its-session: what it started is stopped at the end and on Ctrl+C; what was up before or is held" \
  "stays"
