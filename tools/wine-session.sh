#!/usr/bin/env bash
# wine-session.sh start|stop|run|run-once program.exe [args...] | join|leave
# Manages the private 32-bit Wine prefix named by WINEPREFIX: creates it on first use, keeps an Xvfb on GAVELIN_DISPLAY
# and a warm wineserver running (started with every standard stream detached, so that no Wine helper holds the pipes of
# CTest), and stops them again. "run" makes sure all of that is up and then runs one program. "run-once" does the same
# for a program a user starts by hand (tools/run-gui.sh): when the session was not up before, it is stopped again as
# the program ends, however it ends, unless another run still holds it. "join" and "leave" do the same around a run of
# the caller's own (tools/test.sh), which holds the prefix meanwhile. With GAVELIN_PREFIX_AS_IS=1 an existing prefix
# is the user's own and is used as it is (never made anew nor changed); with GAVELIN_DISPLAY_AS_IS=1 the display is the
# user's own (a desktop's, ssh -X's) and is used as it is (never checked, started nor stopped).
set -euo pipefail

: "${WINEPREFIX:?WINEPREFIX must name the private prefix}"
: "${GAVELIN_DISPLAY:=:87}"
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=$GAVELIN_DISPLAY
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
# The wineserver keeps every socket of the prefix's programs open: the tests that flood a service with connections
# need more than the usual soft limit of 1024 open files (a login's, root's too), so the session takes what the hard
# limit allows.
ulimit -Sn "$(ulimit -Hn)" 2>/dev/null || true

state=${WINEPREFIX%/}.state
lock=${WINEPREFIX%/}.lock
# Held shared by every run while its program runs (and by tools/test.sh for its whole run): a session that run-once
# started is stopped only when it can take it alone. Only the scripts hold it, never what they start (7>&-): a daemon,
# or a Windows program's child that outlives it, would hold it for good.
in_use=${WINEPREFIX%/}.in-use
# What the runs that stop what they start (run-once, tools/test.sh) started of the session: "session", or "display"
# alone. Each run notes what it started; the last of them to end stops it, whichever started it (two test runs of one
# tree end in either order). A session up before any of them (started by hand, or by a run of ctest alone) is noted by
# none and left to whoever started it.
started_note=$state/started-by-runs

alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

# The Xvfb of a display is shared by every build tree whose tests use that display: its pid and the trees that use it
# are kept per display (not per tree), and a tree stops it only when no other tree is still using it.
display=${GAVELIN_DISPLAY#:}
display=${display%%.*}
# A display of the user's own may belong to a server this user may not signal (the desktop's, root's) or have no local
# socket at all (ssh -X's localhost:10.0): neither is ours to judge by its pid, to start or to clean up.
display_as_is=${GAVELIN_DISPLAY_AS_IS:-0}
dstate=${TMPDIR:-/tmp}/gavelin-display-$display-$(id -u)
me=$(printf '%s' "$state" | tr -c 'A-Za-z0-9._-' '_')

lock_display() {
  mkdir -p "$dstate/users"
  exec 8>"$dstate/lock"
  flock 8
}

# A display counts only while the server named in its lock file lives: one killed hard leaves its socket behind.
display_up() {
  [ -S "/tmp/.X11-unix/X$display" ] || return 1
  local owner
  owner=$(tr -dc 0-9 2>/dev/null < "/tmp/.X$display-lock" || true)
  [ -n "$owner" ] && kill -0 "$owner" 2>/dev/null
}

start_xvfb() {
  lock_display
  printf '%s\n' "$state" > "$dstate/users/$me"
  if display_up; then flock -u 8; return 0; fi
  if [ -S "/tmp/.X11-unix/X$display" ]; then rm -f "/tmp/.X11-unix/X$display" "/tmp/.X$display-lock"; fi
  setsid Xvfb "$GAVELIN_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- &
  echo $! > "$dstate/xvfb.pid"
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$display" ] && { flock -u 8; return 0; }; sleep 0.1; done
  flock -u 8
  echo "wine-session: Xvfb did not start on $GAVELIN_DISPLAY" >&2
  return 1
}

# Whether another tree still uses the display: its wineserver runs, or it is starting (it holds its start lock).
display_in_use() {
  local user other
  for user in "$dstate"/users/*; do
    [ -f "$user" ] || continue
    [ "$(basename "$user")" = "$me" ] && continue
    other=$(cat "$user")
    if alive "$other/wineserver.pid"; then return 0; fi
    if [ -e "${other%.state}.lock" ] && ! flock -n "${other%.state}.lock" true; then return 0; fi
    rm -f "$user"
  done
  return 1
}

stop_xvfb() {
  lock_display
  rm -f "$dstate/users/$me"
  if ! display_in_use && alive "$dstate/xvfb.pid"; then kill "$(cat "$dstate/xvfb.pid")" || true; fi
  display_in_use || rm -f "$dstate/xvfb.pid"
  flock -u 8
}

# The stamp holds the version of the prefix's setup: a prefix made by an older setup is made anew.
setup_version=3
prefix_is_current() { [ "$(cat "$WINEPREFIX/.gavelin-ready" 2>/dev/null)" = "$setup_version" ]; }

make_prefix() {
  prefix_is_current && return 0
  # A start that was killed half-way leaves its wineboot writing into the prefix: end it before removing the prefix.
  wineserver -k >/dev/null 2>&1 9>&- || true
  rm -rf "$WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1 9>&-
  wineserver -w
  # Wine's own fonts are found only inside the prefix; the Japanese UI fonts are mapped to IPAGothic.
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  mkdir -p "$fonts"
  for f in /usr/share/wine/fonts/*; do [ -e "$f" ] && ln -sf "$f" "$fonts/"; done
  # Wine has no network neighbourhood: the tests' network provider (its DLL named by the build's wine-env.sh) is
  # registered as "Microsoft Windows Network" and serves the network that a test describes in GAVELIN_FAKE_NETWORK.
  local provider=
  if [ -n "${GAVELIN_FAKE_NETWORK_PROVIDER:-}" ]; then
    provider=$(winepath -w "$GAVELIN_FAKE_NETWORK_PROVIDER" 2>/dev/null 9>&-)
  fi
  local reg=$state/setup.reg
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for face in "MS UI Gothic" "メイリオ" "Meiryo UI" "MS Shell Dlg" "MS Shell Dlg 2" "MS Gothic" "ＭＳ ゴシック" "ＭＳ Ｐゴシック" "ＭＳ ＵＩ Gothic"; do
      printf '"%s"="IPAGothic"\r\n' "$face"
    done
    printf '\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"LogPixels"=dword:00000060\r\n'
    # No debugger on a crash: a test program that faults ends at once with its exception instead of waiting in
    # winedbg until the test's time limit.
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug]\r\n"Debugger"=""\r\n'
    if [ -n "$provider" ]; then
      printf '\r\n[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\NetworkProvider\\Order]\r\n'
      printf '"ProviderOrder"="GavelinFakeNetwork"\r\n'
      printf '\r\n[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\GavelinFakeNetwork\\NetworkProvider]\r\n'
      printf '"Name"="Microsoft Windows Network"\r\n"ProviderPath"="%s"\r\n' "${provider//\\/\\\\}"
    fi
  } | iconv -f UTF-8 -t UTF-16LE | { printf '\xff\xfe'; cat; } > "$reg"
  wine regedit /S "$(winepath -w "$reg" 2>/dev/null 9>&-)" </dev/null >/dev/null 2>&1 9>&-
  wineserver -w
  echo "$setup_version" > "$WINEPREFIX/.gavelin-ready"
}

start() {
  mkdir -p "$state"
  # Everything started while the lock is held gets 9>&-: a daemon that inherited the locked descriptor would keep the
  # lock after this script died (killed half-way through making the prefix) and every later start would wait forever.
  exec 9>"$lock"
  flock 9
  # A prefix made by an older setup is made anew only while nothing runs in it: its wineserver may be serving another
  # run of this tree (a test run, a demo), whose programs would end with it and whose prefix would go under them.
  if alive "$state/wineserver.pid" && ! prefix_is_current && [ "${GAVELIN_PREFIX_AS_IS:-0}" != 1 ]; then
    flock -u 9
    echo "wine-session: $WINEPREFIX was made by an older setup and its wineserver (pid $(cat "$state/wineserver.pid"))" \
      "still runs; stop it with \"WINEPREFIX=$WINEPREFIX $0 stop\" (which ends every program in that prefix)," \
      "then start again" >&2
    return 1
  fi
  [ "$display_as_is" = 1 ] || start_xvfb
  if ! alive "$state/wineserver.pid"; then
    # A prefix of the user's own (GAVELIN_PREFIX_AS_IS=1, tools/run-gui.sh) is used as it is: only a missing one is
    # made here. Making a prefix anew removes it first, which must never happen to one this script did not make.
    if [ "${GAVELIN_PREFIX_AS_IS:-0}" != 1 ] || [ ! -e "$WINEPREFIX" ]; then make_prefix; fi
    setsid wineserver -f -p </dev/null >/dev/null 2>&1 7>&- 8>&- 9>&- &
    echo $! > "$state/wineserver.pid"
    # Bring up services.exe and the other helpers now, detached, instead of in the first test.
    wine cmd /c exit </dev/null >/dev/null 2>&1 7>&- 9>&- || true
  fi
  flock -u 9
}

stop() {
  [ -d "$WINEPREFIX" ] && wineserver -k 2>/dev/null || true
  if alive "$state/wineserver.pid"; then
    for _ in $(seq 50); do alive "$state/wineserver.pid" || break; sleep 0.1; done
  fi
  rm -f "$state/wineserver.pid" "$started_note"
  # A tree of an older version of this script kept the pid of its Xvfb here.
  if alive "$state/xvfb.pid"; then kill "$(cat "$state/xvfb.pid")" || true; fi
  rm -f "$state/xvfb.pid"
  [ "$display_as_is" = 1 ] || stop_xvfb
}

# Wine 8 itself now and then dies of SIGSEGV while a program ends under load (seen twice in about thirty full test
# runs, each time after the program had printed its passing result). A fault of the program never looks like that:
# Wine turns it into an exception and the program ends with its own code. So a wine killed by SIGSEGV runs the
# program once more; every other end is the program's own. No rerun is silent: each is noted, one line, in the
# rerun log (GAVELIN_RERUN_LOG, the build folder's wine-reruns.log; beside the prefix when unset), which
# tools/test.sh lists at the end of its run.
rerun_log=${GAVELIN_RERUN_LOG:-$state/wine-reruns.log}

note_rerun() {
  local status=$1; shift
  local line
  line="$(date '+%F %T') $*: wine died of SIGSEGV; the second run ended with $status"
  # One short append each: lines of programs running side by side do not mix.
  mkdir -p "$(dirname "$rerun_log")"
  printf '%s\n' "$line" >> "$rerun_log"
}

run_program() {
  local status=0
  wine "$@" 7>&- || status=$?
  if [ "$status" = 139 ]; then
    echo "wine-session.sh: wine died of SIGSEGV; running $1 once more (noted in $rerun_log)" >&2
    status=0
    wine "$@" 7>&- || status=$?
    note_rerun "$status" "$@"
  fi
  return "$status"
}

hold() {
  exec 7>"$in_use"
  flock -s 7
}

# With the prefix held shared on descriptor 7.
join() {
  mkdir -p "$state"
  # A wineserver that was up is not this run's to stop: one of this script's, or one started without it (in a prefix
  # of the user's own in use; "wineserver -w" waits while one holds the prefix's server lock).
  local started=
  if ! alive "$state/wineserver.pid" && timeout 2 wineserver -w >/dev/null 2>&1 7>&-; then
    started=session
  elif [ "$display_as_is" != 1 ] && ! display_up; then
    started=display
  fi
  # Noted before the start, so that a start that fails half-way is stopped too.
  if [ "$started" = session ] || { [ "$started" = display ] && [ ! -s "$started_note" ]; }; then
    echo "$started" > "$started_note"
  fi
  start
}

# Stops what the runs started, once this one can take the prefix alone; else the session stays up for the others.
leave() {
  trap - EXIT
  trap '' INT TERM HUP
  [ -s "$started_note" ] || return 0
  if ! flock -n -x 7; then
    echo "wine-session: another run still uses $WINEPREFIX; its session stays up" \
      "(\"WINEPREFIX=$WINEPREFIX $0 stop\" ends it and every program in it)" >&2
    return 0
  fi
  # Read only now: a run that ended meanwhile may have stopped it already.
  case $(cat "$started_note" 2>/dev/null) in
    session) stop ;;
    display) rm -f "$started_note"; stop_xvfb ;;
  esac
}

run_once() {
  mkdir -p "$state"
  hold
  # Ctrl+C or a closed terminal reaches the shell at once only while it waits for a program in the background; a
  # session's stop then ends the program with every other process of the prefix.
  trap leave EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM HUP
  join
  if [ ! -s "$started_note" ]; then
    trap - EXIT INT TERM HUP
    run_program "$@"
    return
  fi
  local status=0
  run_program "$@" </dev/null &
  wait $! || status=$?
  return "$status"
}

held_by_caller() {
  { true >&7; } 2>/dev/null && return 0
  echo "wine-session: $1 wants $in_use held shared on descriptor 7 by its caller (as tools/test.sh does)" >&2
  exit 2
}

case ${1:-} in
  start) start ;;
  stop) stop ;;
  run) shift; mkdir -p "$state"; hold; start; run_program "$@" ;;
  run-once) shift; run_once "$@" ;;
  join) held_by_caller join; join ;;
  leave) held_by_caller leave; leave ;;
  *) echo "usage: wine-session.sh start|stop|run|run-once program.exe [args...] | join|leave" >&2; exit 2 ;;
esac
