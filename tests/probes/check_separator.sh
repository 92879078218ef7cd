#!/usr/bin/env bash
# check_separator.sh CASES LOCPATH PROBE [RUNNER]
# Each case line is "EXPECTED<TAB>VAR=value ...": the probe runs with only these variables
# (and LOCPATH, and the sanitizers' options) and must print EXPECTED. "#" lines are comments. With a RUNNER (Wine) the
# environment is kept, as the runner needs its own, and the variables are added to it.
set -uo pipefail
cases=$1 locpath=$2 probe=$3 runner=${4:-}
failed=0 count=0
while IFS=$'\t' read -r expected vars; do
  case $expected in ''|'#'*) continue ;; esac
  count=$((count + 1))
  # shellcheck disable=SC2086
  if [ -n "$runner" ]; then
    actual=$(env $vars "$runner" "$probe" 2>/dev/null | tr -d '\r')
  else
    # The sanitizers' options come along: they say nothing of the locale.
    keep=()
    for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do [ -n "${!v:-}" ] && keep+=("$v=${!v}"); done
    actual=$(env -i LOCPATH="$locpath" "${keep[@]}" $vars "$probe")
  fi
  if [ "$actual" != "$expected" ]; then
    echo "$vars: expected '$expected', got '$actual'"
    failed=1
  fi
done <"$cases"
[ $failed -eq 0 ] && echo "$count cases match"
exit $failed
