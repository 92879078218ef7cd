#!/usr/bin/env bash
# Takes the README's screenshots of both windows of both programs on a virtual display:
# docs/linux-main.png, docs/linux-about.png, docs/windows-main.png, docs/windows-about.png.
# Under ru_RU.UTF-8, the conventions the program's users have (a space groups the digits, so
# the used amount shows), built with localedef into build/screenshots; the Linux windows in the
# frame a window manager (openbox) gives them, as a desktop shows them; the Windows ones in a
# Wine prefix of their own made under that language. As root, the Linux program sees the memory
# of a 1 GiB machine (a /proc/meminfo of its own, in a mount namespace): on a machine of more
# than 2 GiB the figures stop at their cap and the used amount reads 0.
# Needs build/linux and build/windows (./test.sh or the two presets build them).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work=$PWD/build/screenshots
mkdir -p "$work"
if [ -z "${SCREENSHOTS_MEMINFO:-}" ] && [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null; then
  printf '%s\n' 'MemTotal:        1048576 kB' 'MemFree:          262144 kB' 'MemAvailable:     393216 kB' \
    'Buffers:           32768 kB' 'Cached:            98304 kB' 'SwapCached:            0 kB' \
    'SwapTotal:             0 kB' 'SwapFree:              0 kB' >"$work/meminfo"
  exec unshare --mount --propagation private bash -c \
    'mount --bind "$1" /proc/meminfo && SCREENSHOTS_MEMINFO=1 exec "$0"' "$0" "$work/meminfo"
fi
if [ -z "${SCREENSHOTS_ON_XVFB:-}" ]; then
  mkdir -p "$work/locale"
  [ -d "$work/locale/ru_RU.UTF-8" ] || localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8"
  exec env SCREENSHOTS_ON_XVFB=1 LOCPATH="$work/locale" LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
    OZMIREL_WINEPREFIX="$work/wineprefix" ./scripts/xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

# frame WINDOW: the outermost window holding WINDOW below the root: the window manager's frame.
frame() {
  local id=$1 parent root
  root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')
  while parent=$(xwininfo -tree -id "$id" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
        [ -n "$parent" ] && [ "$((parent))" != "$((root))" ]; do
    id=$parent
  done
  echo "$id"
}

shoot() {  # shoot NAME FRAMED PROGRAM...
  local name=$1 framed=$2
  shift 2
  "$@" >/dev/null 2>&1 &
  local pid=$!
  local main about
  main=$(timeout 30 xdotool search --sync --onlyvisible --name '^Ozmirel [0-9][^ ]*$' | head -n 1)
  sleep 3  # a few ticks of the refresh
  [ "$framed" = framed ] && shot=$(frame "$main") || shot=$main
  import -window "$shot" "docs/$name-main.png"
  xdotool mousemove --window "$main" 336 68 click 1  # О программе
  about=$(timeout 10 xdotool search --sync --onlyvisible --name '^О программе Ozmirel$' | head -n 1)
  sleep 1
  [ "$framed" = framed ] && shot=$(frame "$about") || shot=$about
  import -window "$shot" "docs/$name-about.png"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "screenshots: docs/$name-main.png docs/$name-about.png"
}

mkdir -p docs
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
shoot linux framed "${LINUX_PROGRAM:-build/linux/ozmirel}"
kill "$wm"
wait "$wm" 2>/dev/null || true
# Wine draws no frame of its own; the Windows windows are taken as the program draws them.
# Wine takes the total from the kernel, not /proc/meminfo: with the 1 GiB figures the two would
# disagree, so the Windows program sees the machine's own.
[ -n "${SCREENSHOTS_MEMINFO:-}" ] && umount /proc/meminfo
shoot windows bare scripts/wine-run.sh "${WINDOWS_PROGRAM:-build/windows/ozmirel.exe}"
WINEPREFIX=$OZMIREL_WINEPREFIX wineserver -k 2>/dev/null || true
