#!/usr/bin/env bash
# run_fuzz.sh FUZZER SEEDS WORK [libFuzzer options...]
# Runs FUZZER over a fresh copy of the committed seeds in WORK/corpus, so the seeds stay as
# committed; what it finds goes to WORK/corpus, a failing input to WORK/artifacts, its output
# to WORK/log, and how many inputs it tried to WORK/summary.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"
cp "$seeds"/* "$work/corpus/"
status=0
start=$SECONDS
"$fuzzer" -timeout=10 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" \
  >"$work/log" 2>&1 || status=$?
name=$(basename "$fuzzer")
if [ $status -eq 0 ]; then
  # libFuzzer numbers its progress lines with the inputs tried so far: "#454712	DONE ..."
  runs=$(grep -oE '^#[0-9]+' "$work/log" | tail -n 1 | tr -d '#')
  echo "$name: ${runs:-?} inputs in $((SECONDS - start)) s, corpus $(ls "$work/corpus" | wc -l) inputs" \
    | tee "$work/summary"
else
  tail -n 60 "$work/log"
  echo "$name: failed; the input is in $work/artifacts"
fi
exit $status
