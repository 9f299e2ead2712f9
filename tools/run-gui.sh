#!/usr/bin/env bash
# tools/run-gui.sh [build-dir] [--] [arguments]: builds, then starts the GUI program Gavelin.exe under Wine in a private
# Japanese prefix of its own beside the tests' (<build>/wineprefix-gui), or in the prefix that WINEPREFIX names when it
# is set (an existing one is used as it is; a missing one is made with the Japanese fonts). The tests never use the
# GUI's prefix, so tools/test.sh runs beside the GUI. The first argument is the build folder only if it is an existing
# folder; the arguments after it (or after --) go to the program. With DISPLAY set (a desktop session, ssh -X) the
# window opens there, on that display as it is; without it, on the build's Xvfb display (GAVELIN_DISPLAY), inside a
# Wine desktop window so that it has a caption. The Xvfb and the wineserver it starts are stopped again when the
# program ends (or on Ctrl+C); a session that was up already (another run) stays up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=build-folder.sh
. "$root/tools/build-folder.sh" "$@"
shift "$build_given"
[ "${1:-}" = "--" ] && shift

"$root/tools/build.sh" "$build" | tail -1
# shellcheck source=/dev/null
. "$build/wine-env.sh"
# In the tests' prefix the tests would meet the program: theirs would find it running and end, they would empty the
# settings under it, and the end of their run would stop its session with it.
gui_prefix=${GAVELIN_WINEPREFIX%/}-gui
same_prefix() { [ "$(realpath -m "$1")" = "$(realpath -m "$2")" ]; }
if [ -n "${WINEPREFIX:-}" ] && same_prefix "$WINEPREFIX" "$GAVELIN_WINEPREFIX"; then
  echo "tools/run-gui.sh: $WINEPREFIX is the tests' prefix; the GUI runs in a prefix of its own," \
    "$gui_prefix (leave WINEPREFIX unset), or in one of yours" >&2
  exit 2
fi
if [ -n "${WINEPREFIX:-}" ] && ! same_prefix "$WINEPREFIX" "$gui_prefix"; then
  # The user's own prefix: nothing of the tests' setup goes into it (the tests' network provider least of all).
  export GAVELIN_PREFIX_AS_IS=1
  unset GAVELIN_FAKE_NETWORK_PROVIDER
else
  # Made as the tests' prefix is; once made, it holds the user's hosts and settings, so a newer setup of the tests'
  # prefix does not make it anew (remove it for that).
  export WINEPREFIX=$gui_prefix
  if [ -e "$gui_prefix/.gavelin-ready" ]; then export GAVELIN_PREFIX_AS_IS=1; fi
fi
# Programs of the GUI's that Wine ran once more are noted beside its prefix, not in the tests' list (tools/test.sh
# empties that one as it starts and lists it as the tests').
unset GAVELIN_RERUN_LOG
program=$(cd "$build/bin" && pwd)/Gavelin.exe
if [ -n "${DISPLAY:-}" ] && [ -z "${GAVELIN_DISPLAY_FORCE:-}" ]; then
  export GAVELIN_DISPLAY=$DISPLAY GAVELIN_DISPLAY_AS_IS=1
  exec "$root/tools/wine-session.sh" run-once "$program" "$@"
fi
export GAVELIN_DISPLAY
# The program's path on the drive that Wine maps to the root of the file system, made without Wine: winepath would
# start a wineserver before the session's, which would then take the session for one that was up already.
exec "$root/tools/wine-session.sh" run-once explorer /desktop=Gavelin,1024x768 "Z:${program//\//\\}" "$@"
