#!/usr/bin/env bash
# tools/tests/install-deps-as-user.sh: tools/install-deps.sh as root and as another user, with sudo and without.
# Nothing missing needs neither root nor sudo; what is missing is installed by apt-get with DEBIAN_FRONTEND set, also
# through sudo (which drops the caller's environment); without root and without sudo it says what to do and ends with
# 1. The script runs with a PATH of stand-ins only: id, dpkg-query, dpkg, apt-get, locale, locale-gen, node, npm and
# sudo note their call and answer as the case says; nothing is installed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*" >&2
  sed 's/^/  stderr: /' "$scratch/stderr" >&2
  sed 's/^/  call: /' "$scratch/calls" >&2
  exit 1
}

bin=$scratch/bin
mkdir -p "$bin"
for tool in bash env grep; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
stand_in() { printf '#!/bin/sh\n%s\n' "$2" > "$bin/$1"; chmod +x "$bin/$1"; }
# Each call noted with the DEBIAN_FRONTEND it sees.
note='echo "${0##*/} [${DEBIAN_FRONTEND:-}] $*" >> '"'$scratch/calls'"
stand_in dpkg-query "for p; do :; done; grep -qx \"\$p\" '$scratch/missing' && exit 1; printf 'install ok installed'"
stand_in dpkg "$note; [ \"\$1\" != --print-foreign-architectures ] || echo i386"
stand_in apt-get "$note"
stand_in locale "echo ja_JP.utf8"
stand_in locale-gen "$note"
stand_in node ":"
stand_in npm ":"
# sudo keeps none of the caller's environment but PATH (here the stand-ins').
sudo_stand_in="$note; exec env -i PATH=\"\$PATH\" \"\$@\""

# uid, sudo (yes/no), missing packages, expected exit status, expected apt-get install call (- for none).
cases=(
  "1000|no||0|-"
  "1000|no|picojson-dev|1|-"
  "1000|yes|picojson-dev|0|apt-get [noninteractive] install -y --no-install-recommends picojson-dev"
  "0|no|picojson-dev xvfb|0|apt-get [noninteractive] install -y --no-install-recommends xvfb picojson-dev"
)
for case in "${cases[@]}"; do
  IFS='|' read -r uid with_sudo missing want_status want_install <<< "$case"
  stand_in id "[ \"\$1\" != -u ] || echo $uid"
  printf '%s\n' $missing > "$scratch/missing"
  rm -f "$bin/sudo"
  [ "$with_sudo" = no ] || stand_in sudo "$sudo_stand_in"
  : > "$scratch/calls"
  status=0
  env -i PATH="$bin" "$(command -v timeout)" 60 "$bin/bash" "$root/tools/install-deps.sh" \
    > /dev/null 2> "$scratch/stderr" || status=$?
  what="uid $uid, sudo $with_sudo, missing [$missing]"
  [ "$status" = "$want_status" ] || fail "$what: ended with $status, not $want_status"
  if [ "$want_install" = - ]; then
    [ ! -s "$scratch/calls" ] || fail "$what: it changed the system"
  else
    grep -qxF "$want_install" "$scratch/calls" || fail "$what: no \"$want_install\""
    if [ "$with_sudo" = yes ]; then
      grep -qxF "sudo [] env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing" \
        "$scratch/calls" || fail "$what: apt-get was not run through sudo"
    fi
  fi
  if [ "$status" = 1 ]; then
    grep -q "root is needed to install $missing: run tools/install-deps.sh as root, or install sudo" \
      "$scratch/stderr" || fail "$what: the message does not say what to do"
  fi
done
echo "install-deps-as-user: nothing asked for when nothing is missing; apt-get non-interactive through sudo; a clear" \
  "message without root and sudo"
