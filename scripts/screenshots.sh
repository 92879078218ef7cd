#!/usr/bin/env bash
# Takes the README's screenshots of both windows of both programs on a virtual display:
# docs/linux-main.png, docs/linux-about.png, docs/windows-main.png, docs/windows-about.png.
# Needs build/linux and build/windows (./test.sh or the two presets build them).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
[ -n "${SCREENSHOTS_ON_XVFB:-}" ] ||
  exec env SCREENSHOTS_ON_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"

shoot() {  # shoot NAME PROGRAM...
  local name=$1; shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  local main about
  main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Ozmirel [0-9][^ ]*$' | head -n 1)
  sleep 3  # a few ticks of the refresh
  import -window "$main" "docs/$name-main.png"
  xdotool mousemove --window "$main" 336 68 click 1  # О программе
  about=$(timeout 10 xdotool search --sync --onlyvisible --name '^О программе Ozmirel$' | head -n 1)
  sleep 1
  import -window "$about" "docs/$name-about.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "screenshots: docs/$name-main.png docs/$name-about.png"
}

mkdir -p docs
shoot linux "${LINUX_PROGRAM:-build/linux/ozmirel}"
shoot windows scripts/wine-run.sh "${WINDOWS_PROGRAM:-build/windows/ozmirel.exe}"
WINEPREFIX=${OZMIREL_WINEPREFIX:-build/wineprefix} wineserver -k 2>/dev/null || true
