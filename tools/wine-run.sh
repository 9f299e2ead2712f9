#!/usr/bin/env bash
# wine-run.sh <build>/wine-env.sh program.exe [args...]
# Runs one Windows program of the build in the build's private Wine prefix (made and started on first use).
set -euo pipefail
env_file=$1; shift
# shellcheck source=/dev/null
. "$env_file"
export WINEPREFIX=$GAVELIN_WINEPREFIX GAVELIN_DISPLAY GAVELIN_RERUN_LOG
exec "$(dirname "$0")/wine-session.sh" run "$@"
