#!/usr/bin/env bash
# limits.sh PROGRAM WORKER
# The program as an ordinary user under tight limits on tasks (ulimit -u) and open files
# (ulimit -n), on a virtual display of its own: it runs where its window comes up painted, each
# clean-out ends in a sound (the bell, once or twice) and Exit ends it. First the lowest limits
# at which it runs without its worker are found; there it must run with the worker beside it.
# Needs root, to act as a user of its own that runs nothing else (a task limit counts all of a
# user's tasks, and binds no root).
set -uo pipefail
program=$1 worker=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
skip() { echo "SKIPPED: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "a user of its own needs root"
for tool in Xvfb xdotool setpriv python3 import convert; do
  command -v $tool >/dev/null || skip "no $tool"
done

# Where the design puts the buttons, written by the build beside its version.h.
. "$here/../../support/title.sh"
ozm_places "${OZM_VERSION_H:-}" || exit 1
named=$(ozm_title_pattern "$(ozm_title "$OZM_VERSION_H")") || exit 1

work=$(mktemp -d /tmp/ozm-limits-XXXXXX)
chmod 755 "$work"
# A user id that names no one and runs nothing.
for _ in $(seq 20); do
  user=$((61000 + RANDOM % 3000))
  getent passwd "$user" >/dev/null || grep -qs "^Uid:[[:space:]]*$user[[:space:]]" /proc/[0-9]*/status || break
done
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

. "$here/bell_display.sh"

# attempt NAME TASKS FILES WITH-WORKER: the program from a folder of its own, with or without
# its worker beside it.
attempt() {
  local name=$1 u=$2 n=$3 with=$4 dir="$work/$1"
  mkdir -p "$dir/home/run" && chmod 700 "$dir/home/run" && cp "$program" "$dir/ozmirel"
  [ "$with" = yes ] && cp "$worker" "$dir/ozmirel-worker"
  chown -R "$user:$user" "$dir"
  setpriv --reuid="$user" --regid="$user" --clear-groups -- env -i DISPLAY="$DISPLAY" HOME="$dir/home" XDG_RUNTIME_DIR="$dir/home/run" \
    PATH=/usr/bin:/bin QT_QPA_PLATFORM=xcb bash -c "ulimit -u $u && ulimit -n $n && exec '$dir/ozmirel'" \
    > "$dir/log" 2>&1 3<&- &
  local pid=$!
  pids+=($pid)
  # Twenty seconds for the window, each look at the display bounded: once, a look that got no
  # answer stalled the whole run until its timeout, saying nothing.
  local main= unanswered=0 deadline=$((SECONDS + 20))
  while [ $SECONDS -lt $deadline ]; do
    main=$( (timeout 5 xdotool search --onlyvisible --name "$named" 2>/dev/null || [ $? != 124 ] || echo unanswered) | head -n 1)
    [ "$main" = unanswered ] && { unanswered=$((unanswered + 1)); main=; }
    [ -n "$main" ] || ! kill -0 $pid 2>/dev/null && break
    sleep 0.2
  done
  [ $unanswered = 0 ] || echo "$name: the display left xdotool unanswered $unanswered time(s)"
  if [ -z "$main" ]; then
    echo "$name: no window (ulimit -u $u -n $n, worker $with)"; sed 's/^/  /' "$dir/log" | head -5
    kill -9 $pid 2>/dev/null; return 1
  fi
  sleep 2
  timeout 10 import -window "$main" "$dir/shot.png" 2>/dev/null
  local lit
  lit=$("$(command -v magick || echo convert)" "$dir/shot.png" -colorspace Gray -format '%[fx:mean]' info: 2>/dev/null)
  if ! kill -0 $pid 2>/dev/null || awk -v l="${lit:-0}" 'BEGIN { exit !(l < 0.2) }'; then
    echo "$name: the window is not painted or the program died (brightness ${lit:-none})"
    kill -9 $pid 2>/dev/null; return 1
  fi
  # Почистить twice, then Выход: a sound each time, and the end.
  local before after click
  for click in 1 2 3; do
    before=$(bells)
    if [ $click = 3 ]; then timeout 10 xdotool mousemove --window "$main" "$Form1_Command3_x" "$Form1_Command3_y" click 1
    else timeout 10 xdotool mousemove --window "$main" "$Form1_Command1_x" "$Form1_Command1_y" click 1; fi
    # A refusal may wait out a worker's deadline (5 seconds and more) before it sounds.
    for _ in $(seq 300); do [ "$(bells)" -gt "$before" ] && break; sleep 0.1; done
    sleep 0.5
    after=$(bells)
    [ "$after" -gt "$before" ] || { echo "$name: click $click made no sound"; kill -9 $pid; return 1; }
    echo "$name: click $click, $((after - before)) bell(s)"
  done
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { echo "$name: Exit did not end it"; kill -9 $pid; return 1; }
  echo "$name: runs (ulimit -u $u -n $n, worker $with)"
}

tasks= files=
for u in $(seq 3 32); do attempt "tasks$u" "$u" 1024 no > "$work/found" && { tasks=$u; break; }; done
for n in $(seq 6 64); do attempt "files$n" 4096 "$n" no > "$work/found" && { files=$n; break; }; done
[ -n "$tasks" ] && [ -n "$files" ] || { echo "limits: it does not run even without its worker"; exit 1; }
echo "limits: without its worker it runs down to ulimit -u $tasks and ulimit -n $files"
# compare NAME TASKS FILES: with its worker where it ran without. At the very edge the toolkit
# itself starts only some of the time: with its worker it is tried twice, and where meanwhile
# it no longer runs there without its worker either, the edge is one step higher.
compare() {
  local name=$1 u=$2 n=$3 step
  for step in 1 2 3; do
    attempt "$name-with" "$u" "$n" yes && return 0
    if attempt "$name-without" "$u" "$n" no > "$work/again"; then
      attempt "$name-with-again" "$u" "$n" yes
      return
    fi
    echo "$name: at ulimit -u $u -n $n it no longer runs without its worker either; one higher"
    case $name in tasks) u=$((u + 1)) ;; files) n=$((n + 1)) ;; esac
  done
  return 1
}
status=0
compare tasks "$tasks" 1024 || status=1
compare files 4096 "$files" || status=1
exit $status
