#!/usr/bin/env bash
# tools/tests/demo-as-user.sh: tools/demo.sh as a user with sudo builds and prepares the build's Wine prefix as that
# user and runs only the network namespace's part through sudo; as root it needs no sudo; without root and without
# sudo it says what to do before building anything. The build's progress is shown as it goes (it was kept back until
# the build ended, many minutes on a new machine); a user is told that sudo, asked before the build, may ask again
# after it, where the namespace part begins. The script runs in a copy of tools/ with a PATH of stand-ins: id answers
# the case's user (root under sudo), and sudo, unshare, the build step and the Wine session note their call with the
# user they run as; nothing is built, started or made.
set -euo pipefail
# shellcheck source=user-stand-ins.sh
. "$(dirname "$0")/user-stand-ins.sh"

tools=$scratch/root/tools
mkdir -p "$tools"
cp "$root/tools/demo.sh" "$tools/"
real_tools cat dirname mkdir true flock
stand_in "$bin/unshare" "$note; cat > /dev/null"
cat > "$tools/build.sh" <<BUILD
#!/bin/sh
$note
echo "[1/2] building the programs"
mkdir -p "\$1"
echo "GAVELIN_WINEPREFIX=\$1/wineprefix GAVELIN_DISPLAY=:994" > "\$1/wine-env.sh"
BUILD
chmod +x "$tools/build.sh"
stand_in "$tools/wine-session.sh" "$note"

build=$scratch/root/build
probe="unshare as 0: -n -m --propagation private sh -c ip tuntap add dev gvprobe0 mode tun"
inner="unshare as 0: -n -m --propagation private /usr/bin/env bash -s -- $scratch/root $build $build/wineprefix"
as_user=(
  "sudo as 1000: true"
  "build.sh as 1000: $build" "wine-session.sh as 1000: join" "wine-session.sh as 1000: leave"
  "sudo as 1000: ${probe/ as 0:/}" "$probe"
  "sudo as 1000: env GAVELIN_DEMO_TRACE= ${inner/ as 0:/}" "$inner"
)
as_root=("build.sh as 0: $build" "wine-session.sh as 0: join" "wine-session.sh as 0: leave" "$probe" "$inner")
check() {
  local uid=$1 sudo=$2 want_status=$3 what="user $1, sudo $2"
  shift 3
  rm -rf "$build"
  with_sudo "$sudo"
  run_tool "$uid" "$tools/demo.sh"
  [ "$status" = "$want_status" ] || fail "$what: ended with $status, not $want_status"
  local want=
  if [ $# -gt 0 ]; then want=$(printf '%s\n' "$@"); fi
  [ "$(cat "$scratch/calls")" = "$want" ] || fail "$what: not the calls expected"
  if [ "$status" = 1 ]; then
    grep -q "needs root: run it as root, or install sudo" "$scratch/stderr" || fail "$what: no word of what to do"
    return
  fi
  grep -qx "\[1/2\] building the programs" "$scratch/stdout" || fail "$what: the build's progress was not shown"
  # The steps it announces, in their order, up to the first comma or bracket.
  local said want="== building"
  said=$(grep '^== ' "$scratch/stdout" | grep -v '^== preparing' | sed 's/[,(].*//; s/ *$//')
  if [ "$sudo" = yes ]; then
    want=$(printf '%s\n' "== sudo" "$want" "== the network namespace")
    grep -q "asked again then if the build takes longer than sudo remembers" "$scratch/stdout" ||
      fail "$what: no word that sudo may ask again after the build"
  fi
  [ "$said" = "$want" ] || fail "$what: the steps announced were [$said], not [$want]"
}
check 1000 yes 0 "${as_user[@]}"
check 0 no 0 "${as_root[@]}"
check 1000 no 1
echo "demo-as-user: built and prepared as the caller, only the namespace through sudo; as root without it; a clear" \
  "message without root and sudo; the build's progress shown, and when sudo asks"
