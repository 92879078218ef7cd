#!/usr/bin/env bash
# sigchld.sh PROGRAM REFUSED_RUN
# The real program started with SIGCHLD ignored, as a launcher may leave it, on a virtual display
# of its own: held by pidfd, and again by number (clone3 and pidfd_open refused, as a sandbox
# may). Each click of Почистить sounds and leaves one worker standing by and no zombie, a worker
# stopped meanwhile is killed; Exit ends the program and no worker outlives it.
set -uo pipefail
program=$1 refused=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
for tool in Xvfb xdotool python3; do command -v $tool >/dev/null || skip "no $tool"; done
. "$here/../../support/title.sh"
ozm_places "${OZM_VERSION_H:-}" || exit 1
named=$(ozm_title_pattern "$(ozm_title "$OZM_VERSION_H")") || exit 1

work=$(mktemp -d /tmp/ozm-sigchld-XXXXXX)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
. "$here/bell_display.sh"
# The program's children as "PID STATE" lines.
children() { for s in /proc/[0-9]*/stat; do awk -v p="$1" '{ sub(/.*\) /, ""); if ($2 == p) print FILENAME, $1 }' "$s" 2>/dev/null; done; }

status=0
# run NAME COMMAND...: the program as COMMAND starts it, SIGCHLD ignored.
run() {
  local name=$1; shift
  python3 -c 'import os, signal, sys; signal.signal(signal.SIGCHLD, signal.SIG_IGN); os.execv(sys.argv[1], sys.argv[1:])' \
    "$@" > "$work/$name.log" 2>&1 3<&- &
  local pid=$! main= deadline=$((SECONDS + 20))
  pids+=($pid)
  while [ $SECONDS -lt $deadline ]; do
    main=$(timeout 5 xdotool search --onlyvisible --name "$named" 2>/dev/null | head -n 1)
    [ -n "$main" ] || ! kill -0 $pid 2>/dev/null && break
    sleep 0.2
  done
  [ -n "$main" ] || { echo "$name: no window"; sed 's/^/  /' "$work/$name.log" | head -5; return 1; }
  sleep 1
  local click before kids
  for click in 1 2 3; do
    # Before the last, the worker standing by is stopped: the program must see it and kill it,
    # which by number it may only while its ended children stay until it waits for them.
    if [ $click = 3 ]; then
      local stopped=${kids%% *}; stopped=${stopped#/proc/}; stopped=${stopped%%/*}
      kill -STOP "$stopped"
    fi
    before=$(bells)
    timeout 10 xdotool mousemove --window "$main" "$Form1_Command1_x" "$Form1_Command1_y" click 1
    for _ in $(seq 100); do [ "$(bells)" -gt "$before" ] && break; sleep 0.1; done
    [ "$(bells)" -gt "$before" ] || { echo "$name: click $click made no sound"; return 1; }
    sleep 0.5
    kids=$(children $pid)
    if [ "$(wc -l <<<"$kids")" != 1 ] || grep -q ' Z$' <<<"$kids"; then
      echo "$name: after click $click the program's children are:"; sed 's/^/  /' <<<"$kids"; return 1
    fi
  done
  [ -d "/proc/$stopped" ] && { echo "$name: the stopped worker $stopped was left"; kill -9 "$stopped"; return 1; }
  local worker=${kids%% *}; worker=${worker#/proc/}; worker=${worker%%/*}
  timeout 10 xdotool mousemove --window "$main" "$Form1_Command3_x" "$Form1_Command3_y" click 1
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { echo "$name: Exit did not end it"; return 1; }
  for _ in $(seq 50); do [ -d /proc/$worker ] || break; sleep 0.1; done
  [ -d /proc/$worker ] && { echo "$name: its worker $worker outlived it"; return 1; }
  echo "$name: three clean-outs, one worker standing by after each, no zombie, the stopped one killed; Exit ended it and its worker"
}
run by-handle "$program" || status=1
run by-number "$refused" ENOSYS clone3,pidfd_open "$program" || status=1
exit $status
