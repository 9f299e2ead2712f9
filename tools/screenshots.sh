#!/usr/bin/env bash
# tools/screenshots.sh [build-dir]: builds, then writes a PNG of every window and dialog of the GUI so far into
# <build>/screenshots/png, in the tests' Japanese prefix and on their display. For eyes and cheap checks only. The
# argument is the build folder only if it is an existing folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=build-folder.sh
. "$root/tools/build-folder.sh" "$@"
shift "$build_given"
if [ $# -gt 0 ]; then
  echo "tools/screenshots.sh: $1 is no build folder (make one with tools/build.sh $1)" >&2
  exit 2
fi

"$root/tools/build.sh" "$build" | tail -1

# shellcheck source=/dev/null
. "$build/wine-env.sh"
export WINEPREFIX=$GAVELIN_WINEPREFIX GAVELIN_DISPLAY GAVELIN_RERUN_LOG
trap '"$root/tools/wine-session.sh" stop' EXIT
"$root/tools/wine-session.sh" start

out=$build/screenshots
rm -rf "$out/bmp" "$out/png"
mkdir -p "$out/bmp" "$out/png"
# Inside a desktop window of Wine's own, so that windows get their captions and frames (Xvfb has no window manager).
"$root/tools/wine-session.sh" run explorer /desktop=GavelinScreenshots,1280x1024 \
  "$(winepath -w "$out/Screenshots.exe")" "$(winepath -w "$out/bmp")"
for bmp in "$out"/bmp/*.bmp; do
  convert "$bmp" "$out/png/$(basename "${bmp%.bmp}").png"
done
ls "$out/png"
