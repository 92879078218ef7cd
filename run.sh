#!/usr/bin/env bash
# Installs what is missing, builds the Linux program (preset `linux`) and starts it.
# Where there is no display it runs the program on a virtual one for a few seconds and
# saves a screenshot of the main window instead.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

./scripts/bootstrap.sh program
# Only the program: the tests and benchmarks, and what they need installed, stay out. A tree
# that already builds them keeps them, so that its next build still rebuilds its tests.
testing=OFF
grep -qx 'BUILD_TESTING:BOOL=ON' build/linux/CMakeCache.txt 2>/dev/null && testing=ON
bench=OFF
[ "$testing" = OFF ] || bench=AUTO
cmake --preset linux -DBUILD_TESTING=$testing -DOZM_BENCH=$bench >/dev/null
cmake --build --preset linux --target ozmirel -j "$(nproc 2>/dev/null || echo 2)"
program=build/linux/ozmirel

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

shot=build/linux/screenshot.png
echo "run.sh: no display here (DISPLAY and WAYLAND_DISPLAY are empty)."
echo "run.sh: running Ozmirel on a virtual display (Xvfb) for a few seconds to take a screenshot."
rm -f "$shot"
PROGRAM="$program" SHOT="$shot" ./scripts/xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$PROGRAM" & pid=$!
  trap "kill $pid 2>/dev/null" EXIT
  window=$(timeout 10 xdotool search --sync --onlyvisible --name "^Ozmirel [0-9][^ ]*$" | head -n 1)
  [ -n "$window" ] || { echo "run.sh: the main window did not appear" >&2; exit 1; }
  sleep 3  # a few ticks of the one-second refresh
  import -window "$window" "$SHOT"
'
echo "run.sh: screenshot of the main window saved to $shot"
