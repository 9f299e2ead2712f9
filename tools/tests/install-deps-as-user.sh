#!/usr/bin/env bash
# tools/tests/install-deps-as-user.sh: tools/install-deps.sh as root and as another user, with sudo and without.
# Nothing missing needs neither root nor sudo; what is missing is installed by apt-get with DEBIAN_FRONTEND set, also
# through sudo (which drops the caller's environment); without root and without sudo it says what to do and ends with
# 1. The Japanese locale is found also in a long list of locales (locales-all), which ended locale -a with SIGPIPE
# once grep -q had its match, and is made only where it is missing. The script runs with a PATH of stand-ins only:
# dpkg-query, dpkg, apt-get, locale, locale-gen, tee, node, npm and sudo note their call and answer as the case says;
# nothing is installed.
set -euo pipefail
# shellcheck source=user-stand-ins.sh
. "$(dirname "$0")/user-stand-ins.sh"

real_tools grep cat
stand_in "$bin/dpkg-query" "for p; do :; done
grep -qx \"\$p\" '$scratch/missing' && exit 1
printf 'install ok installed'"
stand_in "$bin/dpkg" "$note; [ \"\$1\" != --print-foreign-architectures ] || echo i386"
# apt-get notes the DEBIAN_FRONTEND it sees.
stand_in "$bin/apt-get" "echo \"apt-get [\${DEBIAN_FRONTEND:-}] \$*\" >> '$scratch/calls'"
stand_in "$bin/locale" "cat '$scratch/locales'"
stand_in "$bin/locale-gen" "$note"
stand_in "$bin/tee" "$note; cat > /dev/null"
stand_in "$bin/node" ":"
stand_in "$bin/npm" ":"

# What locale -a lists: ja (ja_JP.utf8 alone), ja+many (it and 200000 more after it), many (those without it).
list_locales() {
  case $1 in ja|ja+many) echo ja_JP.utf8 ;; esac
  case $1 in *many) seq -f 'xx_XX%g.utf8' 200000 ;; esac
}

# uid, sudo (yes/no), missing packages, the locales there, expected exit status, expected apt-get install call (- for
# none), whether the locale is made.
cases=(
  "1000|no||ja|0|-|-"
  "1000|no||ja+many|0|-|-"
  "0|no||many|0|-|made"
  "1000|no|picojson-dev|ja|1|-|-"
  "1000|yes|picojson-dev|ja|0|apt-get [noninteractive] install -y --no-install-recommends picojson-dev|-"
  "0|no|picojson-dev xvfb|ja|0|apt-get [noninteractive] install -y --no-install-recommends xvfb picojson-dev|-"
)
for case in "${cases[@]}"; do
  IFS='|' read -r uid sudo missing locales want_status want_install want_locale <<< "$case"
  printf '%s\n' $missing > "$scratch/missing"
  list_locales "$locales" > "$scratch/locales"
  with_sudo "$sudo"
  run_tool "$uid" "$root/tools/install-deps.sh"
  what="uid $uid, sudo $sudo, missing [$missing], locales $locales"
  [ "$status" = "$want_status" ] || fail "$what: ended with $status, not $want_status"
  if [ "$want_locale" = made ]; then
    grep -q "^locale-gen as 0:" "$scratch/calls" || fail "$what: the locale was not made"
  elif [ "$want_install" = - ]; then
    [ ! -s "$scratch/calls" ] || fail "$what: it changed the system"
  else
    grep -qxF "$want_install" "$scratch/calls" || fail "$what: no \"$want_install\""
    if [ "$sudo" = yes ]; then
      grep -qxF "sudo as $uid: env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing" \
        "$scratch/calls" || fail "$what: apt-get was not run through sudo"
    fi
  fi
  if [ "$status" = 1 ]; then
    grep -q "root is needed to install $missing: run tools/install-deps.sh as root, or install sudo" \
      "$scratch/stderr" || fail "$what: the message does not say what to do"
  fi
done
echo "install-deps-as-user: nothing asked for when nothing is missing; apt-get non-interactive through sudo; the" \
  "locale found in a long list and made where missing; a clear message without root and sudo"
