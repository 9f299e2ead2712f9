# Sourced by the tests that run a tool as root or as another user, with sudo or without, on a PATH of stand-ins only
# ($bin): a scratch folder removed at the end, fail, stand_in <path> <shell code> (a /bin/sh script), real_tools
# <name>... (the few real programs the tool needs, linked into $bin), an id that answers the case's user (0 under
# sudo), note (shell code that appends "<name> as <uid>: <arguments>" to $scratch/calls), with_sudo yes|no (a sudo
# that notes its call and runs the command as root with none of the caller's environment but PATH, whatever its
# options ask) and run_tool <uid> <script> (its status in $status, its output in $scratch/stdout and
# $scratch/stderr).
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
: > "$scratch/calls"
: > "$scratch/stderr"
stand_in() { printf '#!/bin/sh\n%s\n' "$2" > "$1"; chmod +x "$1"; }
real_tools() {
  local tool
  for tool; do ln -s "$(type -P "$tool")" "$bin/$tool"; done
}
real_tools bash env
note='echo "${0##*/} as $(id -u): $*" >> '"'$scratch/calls'"
stand_in "$bin/id" '[ "$1" != -u ] || echo "${AS_UID:-$CASE_UID}"'
with_sudo() {
  rm -f "$bin/sudo"
  if [ "$1" = yes ]; then
    stand_in "$bin/sudo" "$note
while [ \"\${1#-}\" != \"\$1\" ]; do shift; done
exec env -i PATH=\"\$PATH\" AS_UID=0 \"\$@\""
  fi
}
run_tool() {
  : > "$scratch/calls"
  status=0
  env -i PATH="$bin" CASE_UID="$1" "$(type -P timeout)" 60 "$bin/bash" "$2" \
    > "$scratch/stdout" 2> "$scratch/stderr" || status=$?
}
