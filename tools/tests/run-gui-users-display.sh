#!/usr/bin/env bash
# tools/tests/run-gui-users-display.sh: tools/run-gui.sh with DISPLAY set opens the program on that display as it is:
# never judged by its server's pid, never started, never cleaned up. A desktop's X server is often root's (a display
# manager's), whose pid a user may not signal; one of another pid namespace cannot be seen at all; ssh -X gives a TCP
# display (localhost:N.0) with no socket here. Each took the display for a dead one: its socket and lock file were
# removed (or, as a user, the removal failed and the script ended), or an Xvfb was started on its name. The scripts run
# in a copy of tools/ with stand-ins for Xvfb, the wineserver and wine, which notes the display the program got.
set -euo pipefail
# shellcheck source=run-gui-stand-ins.sh
. "$(dirname "$0")/run-gui-stand-ins.sh"
quiet_build
wineserver_stand_in
display_noting_wine
chmod +x "$scratch"/bin/* "$scratch/root/tools/build.sh"

# A display of another server, taken from the free ones: its socket, and its lock file naming the server's pid.
take_display
other=$taken
mkdir -p -m 1777 /tmp/.X11-unix
python3 -c "import socket; socket.socket(socket.AF_UNIX).bind('/tmp/.X11-unix/X$other')"
pid_max=$(cat /proc/sys/kernel/pid_max)

# What DISPLAY names, and the pid in its lock file: 1 stands for root's server (a user may not signal it), pid_max for
# a server of another pid namespace (no process here has that pid).
cases=(
  ":$other|1"
  ":$other.0|$pid_max"
  "localhost:$other.0|-"
)
for case in "${cases[@]}"; do
  IFS='|' read -r given owner <<< "$case"
  what="DISPLAY=$given"
  if [ "$owner" != - ]; then printf '%10d\n' "$owner" > "/tmp/.X$other-lock"; fi
  lock=$(cat "/tmp/.X$other-lock")
  rm -f "$scratch/program-display" "$scratch/xvfb-calls"
  status=0
  DISPLAY=$given GAVELIN_BUILD_DIR=$build timeout 60 "$scratch/root/tools/run-gui.sh" \
    > /dev/null 2> "$scratch/stderr" || status=$?
  [ "$status" = 0 ] || fail "$what: run-gui.sh ended with $status"
  [ "$(cat "$scratch/program-display" 2>/dev/null)" = "$given" ] || fail "$what: the program did not get that display"
  [ ! -e "$scratch/xvfb-calls" ] || fail "$what: an Xvfb was started ($(cat "$scratch/xvfb-calls"))"
  [ -S "/tmp/.X11-unix/X$other" ] || fail "$what: the display's socket was removed"
  [ "$(cat "/tmp/.X$other-lock" 2>/dev/null)" = "$lock" ] || fail "$what: the display's lock file was changed"
  server=$scratch/wineprefix-gui.server.pid
  ! { [ -f "$server" ] && kill -0 "$(cat "$server")" 2>/dev/null; } ||
    fail "$what: the wineserver it started still runs"
done
echo "run-gui-users-display: a display given in DISPLAY is used as it is (another user's, another namespace's," \
  "ssh -X's): nothing started, removed or left running"
