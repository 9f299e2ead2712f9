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

# The start page, in headless Chromium: under Wine the browser control shows no document (Debian ships no HTML engine
# for Wine). The page and its resources are served from a copy on 127.0.0.1 with the news fixture of its tests; the
# copy NEWS.HTML asks for the news once loaded, as the program does.
"$root/tools/install-deps.sh" --screenshots
stage=$out/startpage
rm -rf "$stage"
mkdir -p "$stage"
cp "$root"/Gavelin/res/startpage/*.HTML "$root"/Gavelin/res/startpage/*.CSS "$root"/Gavelin/res/startpage/*.SVG "$stage/"
cp "$build/Gavelin/res/startpage-npm/node_modules/jquery/dist/jquery.min.js" "$stage/JQUERY.JS"
cp "$root/Gavelin/res/startpage/tests/news.rdf" "$stage/news.rdf"
sed 's#</body>#<script>getRss10("news.rdf", "rssFeed");</script></body>#' "$stage/WELCOME.HTML" > "$stage/NEWS.HTML"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$stage" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/WELCOME.HTML')" 2>/dev/null && break
  sleep 0.1
done
profile=$(mktemp -d)
for page in WELCOME NEWS; do
  name=StartPage; [ "$page" = NEWS ] && name=StartPage-News
  chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$profile" --hide-scrollbars --window-size=1024,640 \
    --virtual-time-budget=5000 --screenshot="$out/png/$name.png" "http://127.0.0.1:$port/$page.HTML" \
    >/dev/null 2>&1 || echo "tools/screenshots.sh: Chromium could not take $name.png" >&2
done
kill "$server" 2>/dev/null || true
rm -rf "$profile"
ls "$out/png" | grep StartPage
