#!/usr/bin/env bash
# check_probe.sh CASES RUNNER PROBE
# CASES holds pairs of lines: "< input" then "> expected output"; "#" lines are comments, which
# name the cases below them, and "# fields: A B ..." names the output's fields.
# Backslash escapes in either stand for the bytes they name ("\x00", "\t"), so that a case can
# hold any byte. Every input goes through one run of the probe; outputs must match byte for
# byte; each case that does not is named, with the fields that differ (probe_diff.py).
set -euo pipefail
cases=$1 runner=$2 probe=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/in"
: > "$work/expected"
while IFS= read -r line; do
  case $line in
    '< '*) printf '%b\n' "${line:2}" >> "$work/in" ;;
    '> '*) printf '%b\n' "${line:2}" >> "$work/expected" ;;
  esac
done < "$cases"
# shellcheck disable=SC2086
$runner "$probe" < "$work/in" > "$work/actual"
if ! cmp -s "$work/expected" "$work/actual"; then
  python3 "$(dirname "$0")/probe_diff.py" "$cases" "$work/actual"
  exit 1
fi
echo "$(wc -l < "$work/in") cases match"
