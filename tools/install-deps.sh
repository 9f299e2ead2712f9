#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run again; installs as root or through sudo,
# and needs neither when nothing is missing.
# tools/install-deps.sh --screenshots also installs what tools/screenshots.sh needs beyond them (Chromium).
set -euo pipefail

screenshots=0
[ "${1:-}" = "--screenshots" ] && screenshots=1

# Root, or sudo for the commands that change the system (only when something is missing: a machine that has it all
# needs neither). env carries the settings through sudo, which drops the caller's environment.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" != 0 ]; then as_root=(sudo "${as_root[@]}"); fi
need_root() {
  if [ "$(id -u)" != 0 ] && ! command -v sudo >/dev/null; then
    echo "tools/install-deps.sh: root is needed $1: run tools/install-deps.sh as root, or install sudo" \
      "(as root: apt-get install sudo) and give this user the right to use it" >&2
    exit 1
  fi
}

PACKAGES=(
  cmake ninja-build g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine32:i386 fonts-wine
  libx11-6:i386 libxext6:i386 libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386
  libxcomposite1:i386 libxinerama1:i386 libxfixes3:i386 libgl1:i386 libfreetype6:i386 libfontconfig1:i386
  xvfb xauth x11-apps xdotool imagemagick fonts-ipafont-gothic
  googletest picojson-dev locales python3 openssl iproute2
)

# Headless Chromium takes the start page's screenshot.
[ "$screenshots" = 1 ] && PACKAGES+=(chromium)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Node.js and npm: the start page's jQuery comes from its npm package, and the page is tested with jsdom. Asked for
# by command, not by package: a machine may have them from another source that does not name them the same way.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  need_root "to install ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
  fi
  "${as_root[@]}" apt-get update
  "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The tests run in a Japanese locale (ANSI code page 932 under Wine). The list is read whole before it is searched:
# grep -q ends at the first match, and a long list (locales-all) then ends locale with SIGPIPE, which pipefail took
# for a missing locale.
locales=$(locale -a 2>/dev/null || true)
if ! grep -qi '^ja_JP\.utf-\?8$' <<< "$locales"; then
  need_root "to make the locale ja_JP.UTF-8"
  if [ -f /etc/locale.gen ] && ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'ja_JP.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  "${as_root[@]}" locale-gen
fi
