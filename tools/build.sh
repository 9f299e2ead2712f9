#!/usr/bin/env bash
# tools/build.sh [build-dir]: installs what is missing, then configures and builds everything (Release).
# GAVELIN_DISPLAY=:N picks the Xvfb display of that build's tests (several build trees can test side by side).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${GAVELIN_BUILD_DIR:-$root/build}}

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
  -DCMAKE_BUILD_TYPE=Release \
  ${GAVELIN_DISPLAY:+-DGAVELIN_DISPLAY=$GAVELIN_DISPLAY}
cmake --build "$build"
