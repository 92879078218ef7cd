#!/usr/bin/env bash
# no_display.sh PROGRAM: with no display it can open, the Linux program writes one line to
# standard error, nothing to standard output, and ends with status 1 (not Qt's abort).
set -uo pipefail
program=$1
empty=$(mktemp -d)  # no Wayland socket where Qt looks for one
trap 'rm -rf "$empty"' EXIT
failures=0
# One case a line: the environment the program starts in.
while read -r -a vars; do
  env -i PATH="$PATH" XDG_RUNTIME_DIR="$empty" "${vars[@]}" timeout 20 "$program" >"$empty/out" 2>"$empty/err"
  status=$?
  lines=$(wc -l <"$empty/err")
  if [ $status -ne 1 ] || [ "$lines" -ne 1 ] || [ -s "$empty/out" ] || ! grep -q '^ozmirel: no display' "$empty/err"; then
    echo "no_display: with ${vars[*]:-nothing set}: status $status, $lines lines on stderr:" >&2
    sed 's/^/  /' "$empty/err" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
LANG=C
DISPLAY=:65530
QT_QPA_PLATFORM=xcb
QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-65530
DISPLAY=:65530 QT_QPA_PLATFORM=wayland
CASES
[ $failures -eq 0 ] && echo "no_display: one line and status 1 in every case"
[ $failures -eq 0 ]
