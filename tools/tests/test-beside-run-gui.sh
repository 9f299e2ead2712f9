#!/usr/bin/env bash
# tools/tests/test-beside-run-gui.sh: tools/test.sh beside a GUI that tools/run-gui.sh opened on the same build. The
# two never share a Wine prefix: in the tests' prefix the tests' own Gavelin.exe found the user's running instance and
# ended, the tests emptied the settings under it, and test.sh's end stopped the session and the GUI with it. Here the
# GUI opens; test.sh runs a test that starts Gavelin.exe and writes its settings; then the GUI, its session and the
# Xvfb they share must still be up and its settings the user's; once the GUI is closed, all of it goes. The scripts run
# in a copy of tools/ with stand-ins for the build step, ctest, Xvfb, the wineserver and wine.
set -euo pipefail
# shellcheck source=run-gui-stand-ins.sh
. "$(dirname "$0")/run-gui-stand-ins.sh"
quiet_build
wineserver_stand_in
# The GUI (a desktop window with Gavelin.exe in it) notes its prefix, keeps the user's hosts in its settings and runs
# until the test closes it. Gavelin.exe started by a test ends at once when the program runs in its prefix already,
# as the real one does; otherwise it writes the tests' settings.
cat > "$scratch/bin/wine" <<WINE
#!/bin/sh
name=\$(basename "\$WINEPREFIX")
case "\$1" in
  explorer) echo \$\$ > "$scratch/\$name.program.pid"
            echo "\$WINEPREFIX" > "$scratch/gui-prefix"
            echo "the user's hosts" > "\$WINEPREFIX/user.reg"
            while [ ! -e "$scratch/close" ]; do sleep 0.05; done ;;
  *Gavelin.exe) program=$scratch/\$name.program.pid
            if [ -f "\$program" ] && kill -0 "\$(cat "\$program")" 2>/dev/null; then
              echo "Gavelin.exe found the program running in \$WINEPREFIX and ended" >&2
              exit 1
            fi
            echo "the tests' settings" > "\$WINEPREFIX/user.reg" ;;
esac
WINE
# ctest runs one test: the real program, as the GUI program tests start it.
cat > "$scratch/bin/ctest" <<CTEST
#!/bin/sh
exec "$scratch/root/tools/wine-run.sh" "$build/wine-env.sh" "$build/bin/Gavelin.exe"
CTEST
chmod +x "$scratch"/bin/* "$scratch/root/tools/build.sh"


GAVELIN_BUILD_DIR=$build setsid "$scratch/root/tools/run-gui.sh" > /dev/null 2> "$scratch/gui-stderr" &
gui=$!
wait_for '[ -s "$scratch/gui-prefix" ]' || fail "the GUI did not start"
gui_prefix=$(cat "$scratch/gui-prefix")
gui_name=$(basename "$gui_prefix")
[ "$(realpath -m "$gui_prefix")" != "$(realpath -m "$build/wineprefix")" ] || fail "the GUI runs in the tests' prefix"

status=0
GAVELIN_BUILD_DIR=$build timeout 60 "$scratch/root/tools/test.sh" > /dev/null 2> "$scratch/stderr" || status=$?
[ "$status" = 0 ] || fail "test.sh beside the GUI ended with $status"
alive "$gui_name.program" || fail "the GUI went down with the tests' session"
alive "$gui_name.server" || fail "the GUI's wineserver went down with the tests' session"
alive xvfb || fail "the Xvfb under the GUI went down with the tests' session"
[ "$(cat "$gui_prefix/user.reg")" = "the user's hosts" ] || fail "the tests changed the GUI's settings"
wait_for '! alive wineprefix.server' || fail "test.sh left the session it started running"

touch "$scratch/close"
status=0
wait "$gui" || status=$?
gui=
[ "$status" = 0 ] || fail "run-gui.sh ended with $status ($(cat "$scratch/gui-stderr"))"
wait_for "! alive $gui_name.server && ! alive xvfb" || fail "the GUI's session was left running"
echo "test-beside-run-gui: the tests ran in their prefix beside the GUI in its own; each stopped only its own session"
