#!/usr/bin/env bash
# check_probe.sh CASES RUNNER PROBE
# CASES holds pairs of lines: "< input" then "> expected output"; "#" lines are comments, which
# name the cases below them, and "# fields: A B ..." names the output's fields.
# Backslash escapes in either stand for the bytes they name ("\x00", "\t"), so that a case can
# hold any byte. Every input goes through one run of the probe; outputs must match byte for
# byte; each case that does not is named, with the fields that differ (probe_diff.py).
# A block that should have been granted ("SIZE<TAB>+") and was not, while the machine had less
# memory free than the block and the margin the clean-out leaves, is a skip (status 77): the
# machine's, not the program's.
set -euo pipefail
cases=$1 runner=$2 probe=$3
work=$(mktemp -d)
sampler=
trap '[ -n "$sampler" ] && kill $sampler 2>/dev/null; rm -rf "$work"' EXIT
: > "$work/in"
: > "$work/expected"
while IFS= read -r line; do
  case $line in
    '< '*) printf '%b\n' "${line:2}" >> "$work/in" ;;
    '> '*) printf '%b\n' "${line:2}" >> "$work/expected" ;;
  esac
done < "$cases"
# The memory the machine has free (available and swap), in bytes, a few times a second.
free_now() { awk '/^(MemAvailable|SwapFree):/ {kb += $2} END {printf "%.0f\n", kb * 1024}' /proc/meminfo; }
{ while :; do free_now; sleep 0.2; done; } > "$work/free" 2>/dev/null &
sampler=$!
status=0
# shellcheck disable=SC2086
$runner "$probe" < "$work/in" > "$work/actual" || status=$?
kill $sampler 2>/dev/null
wait $sampler 2>/dev/null || true
sampler=
[ $status -eq 77 ] && exit 77  # the runner's own skip, its reason printed
if [ $status -ne 0 ] || ! cmp -s "$work/expected" "$work/actual"; then
  [ -d "$work" ] || { echo "check_probe: its folder $work was removed while the probe ran (status $status)"; exit 1; }
  least=$( (cat "$work/free"; free_now) | sort -n | head -n 1)
  total=$(awk '/^MemTotal:/ {printf "%.0f\n", $2 * 1024}' /proc/meminfo)
  margin=$(( total / 32 > 67108864 ? total / 32 : 67108864 ))
  # The first line that differs, or is missing, as expected.
  first=$(awk 'NR == FNR {want[FNR] = $0; n = FNR; next} {got[FNR] = $0}
               END {for (i = 1; i <= n; i++) if (want[i] != got[i]) {print want[i]; exit}}' \
              "$work/expected" "$work/actual")
  if [[ "$first" =~ ^([0-9]+)$'\t'\+$ ]] && (( BASH_REMATCH[1] + margin > least )); then
    echo "SKIPPED: a block of ${BASH_REMATCH[1]} bytes was not granted while the machine had at least" \
         "$((least >> 20)) MB free, less than the block and a margin of $((margin >> 20)) MB"
    exit 77
  fi
  [ $status -eq 0 ] || echo "the probe ended with status $status"
  python3 "$(dirname "$0")/probe_diff.py" "$cases" "$work/actual"
  exit 1
fi
echo "$(wc -l < "$work/in") cases match"
