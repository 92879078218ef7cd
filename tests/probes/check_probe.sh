#!/usr/bin/env bash
# check_probe.sh CASES RUNNER PROBE
# CASES holds pairs of lines: "< input" then "> expected output"; "#" lines are comments.
# Every input goes through one run of the probe; outputs must match line for line.
set -euo pipefail
cases=$1 runner=$2 probe=$3
inputs=$(grep '^< ' "$cases" | cut -c3-)
expected=$(grep '^> ' "$cases" | cut -c3-)
# shellcheck disable=SC2086
actual=$(printf '%s\n' "$inputs" | $runner "$probe")
if [ "$actual" != "$expected" ]; then
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") | cat -A | head -40
  exit 1
fi
echo "$(printf '%s\n' "$inputs" | wc -l) cases match"
