#!/usr/bin/env bash
# Measures the Linux program on a virtual display: the time from start to the first shown
# main window (median of several starts), the CPU it uses idle over a minute of ticks, and
# its peak resident memory. Run by hand, not by the tests.
# usage: bench/qt_idle.sh [program] [starts] [idle seconds]
set -euo pipefail
program=${1:-build/linux/ozmirel}
starts=${2:-7}
idle=${3:-60}
title='^Ozmirel [0-9][^ ]*$'

exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null)
xvfb=$!
read -r display <&3
export DISPLAY=:$display
trap 'kill $xvfb 2>/dev/null' EXIT

times=()
for _ in $(seq "$starts"); do
  t0=$(date +%s%N)
  "$program" 2>/dev/null & pid=$!
  until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do :; done
  t1=$(date +%s%N)
  times+=($(( (t1 - t0) / 1000000 )))
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start to first window: median ${sorted[$(( ${#sorted[@]} / 2 ))]} ms (all: ${times[*]} ms)"

"$program" 2>/dev/null & pid=$!
until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do :; done
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$idle"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v d=$(( after - before )) -v hz="$hz" -v s="$idle" \
  'BEGIN { printf "idle CPU over %d s: %.3f%% (%d ticks of 1/%d s)\n", s, 100 * d / hz / s, d, hz }'
echo "peak resident memory: $(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status"), now $(awk '/VmRSS/ {print $2, $3}' "/proc/$pid/status")"
kill "$pid"; wait "$pid" 2>/dev/null || true
