#!/usr/bin/env bash
# tools/run-gui.sh [build-dir] [--] [arguments]: builds, then starts the GUI program Gavelin.exe under Wine in the
# build's private Japanese prefix, or in the prefix that WINEPREFIX names when it is set (an existing one is used as it
# is; a missing one is made with the Japanese fonts). The first argument is the build folder only if it is an existing
# folder; the arguments after it (or after --) go to the program. With DISPLAY set (a desktop session, ssh -X) the
# window opens there, on that display as it is; without it, on the build's Xvfb display (GAVELIN_DISPLAY), inside a
# Wine desktop window so that it has a caption. The Xvfb and the wineserver it starts are stopped again when the program
# ends (or on Ctrl+C); a session that was up already (a test run, another run) stays up.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=build-folder.sh
. "$root/tools/build-folder.sh" "$@"
shift "$build_given"
[ "${1:-}" = "--" ] && shift

"$root/tools/build.sh" "$build" | tail -1
# shellcheck source=/dev/null
. "$build/wine-env.sh"
if [ -n "${WINEPREFIX:-}" ] &&
   [ "$(realpath -m "$WINEPREFIX")" != "$(realpath -m "$GAVELIN_WINEPREFIX")" ]; then
  # The user's own prefix: nothing of the tests' setup goes into it (the tests' network provider least of all).
  export GAVELIN_PREFIX_AS_IS=1
  unset GAVELIN_FAKE_NETWORK_PROVIDER
else
  export WINEPREFIX=$GAVELIN_WINEPREFIX
fi
export GAVELIN_RERUN_LOG
program=$(cd "$build/bin" && pwd)/Gavelin.exe
if [ -n "${DISPLAY:-}" ] && [ -z "${GAVELIN_DISPLAY_FORCE:-}" ]; then
  export GAVELIN_DISPLAY=$DISPLAY GAVELIN_DISPLAY_AS_IS=1
  exec "$root/tools/wine-session.sh" run-once "$program" "$@"
fi
export GAVELIN_DISPLAY
# The program's path on the drive that Wine maps to the root of the file system, made without Wine: winepath would
# start a wineserver before the session's, which would then take the session for one that was up already.
exec "$root/tools/wine-session.sh" run-once explorer /desktop=Gavelin,1024x768 "Z:${program//\//\\}" "$@"
