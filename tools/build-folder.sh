# Sourced by the tools that take an optional build folder as their first argument: `. tools/build-folder.sh "$@"`.
# Sets build to that argument when it names an existing folder (and build_given=1: the caller shifts it away), else to
# GAVELIN_BUILD_DIR or <root>/build (build_given=0). Anything else in the first place is the caller's to judge.
build=${GAVELIN_BUILD_DIR:-$root/build}
build_given=0
if [ $# -gt 0 ] && [ -n "$1" ] && [ -d "$1" ]; then
  build=$1
  build_given=1
fi
