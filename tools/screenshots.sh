#!/usr/bin/env bash
# tools/screenshots.sh [build-dir]: builds, then writes a PNG of every window and dialog of the GUI so far into
# <build>/screenshots/png, in the tests' Japanese prefix and on their display. For eyes and cheap checks only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${GAVELIN_BUILD_DIR:-$root/build}
[ $# -gt 0 ] && build=$1

"$root/tools/build.sh" "$build" | tail -1

# shellcheck source=/dev/null
. "$build/wine-env.sh"
export WINEPREFIX=$GAVELIN_WINEPREFIX GAVELIN_DISPLAY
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
