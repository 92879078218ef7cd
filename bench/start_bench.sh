#!/usr/bin/env bash
# The programs' start beside a bare window of the same toolkit: each started in turn with its
# bare window (build/*/bench/bare_*_window), to the first mapped window on a virtual display
# with no window manager; medians and their ratio. The Linux program against a bare Qt Widgets
# window, then the Windows program under Wine, in a prefix of the bench's own kept running
# (wineserver -p) so that no start pays for Wine's own, against a bare Win32 window. Run by
# hand from the top folder after building both presets; about two minutes with 15 rounds.
# usage: bench/start_bench.sh [rounds] [linux|windows]...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=${1:-15}
shift || true
systems=${*:-linux windows}
timer=$here/build/linux/bench/start_bench
[ -x "$timer" ] || { echo "start_bench.sh: build the linux preset first ($timer)" >&2; exit 2; }

exec 3< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r display <&3
export DISPLAY=:$display
export -n QT_QPA_PLATFORM
prefix=
stop() {
  [ -n "$prefix" ] && WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT

echo "$(date -u '+%Y-%m-%d %H:%M UTC'), load:$(uptime | sed 's/.*load average://')"
for system in $systems; do
  case $system in
    linux)
      "$timer" "$rounds" "Linux program (Qt $(pkg-config --modversion Qt6Widgets 2>/dev/null || echo 6))" \
        -- "$here/build/linux/ozmirel" -- "$here/build/linux/bench/bare_qt_window"
      ;;
    windows)
      prefix=$here/build/windows/bench/wineprefix
      # The prefix made and given the project's fonts as the tests' is, then kept running.
      OZMIREL_WINEPREFIX=$prefix DISPLAY= "$here/scripts/wine-run.sh" cmd /c exit 2>/dev/null || true
      export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      wineserver -w
      wineserver -p
      wine=$(command -v wine || echo /usr/lib/wine/wine)
      "$timer" "$rounds" "Windows program ($("$wine" --version 2>/dev/null || echo Wine))" \
        -- "$wine" "$here/build/windows/ozmirel.exe" -- "$wine" "$here/build/windows/bench/bare_win32_window.exe"
      ;;
    *) echo "start_bench.sh: linux or windows, not $system" >&2; exit 2 ;;
  esac
done
