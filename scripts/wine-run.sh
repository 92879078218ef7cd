#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own 32-bit prefix, made on first use.
# OZMIREL_WINEARCH=win64: in a 64-bit prefix instead (build/wineprefix64), where the 32-bit
# program runs under WoW64 as on every current Windows. OZMIREL_SCREEN=WxHxD with --display:
# always on a virtual display of that size. --end (no program): the prefix's Wine session is let
# end, Wine's own processes with it, for 20 seconds at most; then it is ended (status 1).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEARCH=${OZMIREL_WINEARCH:-win32}
# A prefix named by OZMIREL_WINEPREFIX has its 64-bit twin beside it, "64" added to its name.
case $WINEARCH in
  win32) export WINEPREFIX=${OZMIREL_WINEPREFIX:-$here/build/wineprefix} ;;
  win64) export WINEPREFIX=${OZMIREL_WINEPREFIX:-$here/build/wineprefix}64 ;;
  *) echo "wine-run: OZMIREL_WINEARCH is win32 or win64, not $WINEARCH" >&2; exit 2 ;;
esac
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine || echo /usr/lib/wine/wine)
# Every wait for a Wine session is bounded: one that a stray program keeps alive fails the run
# instead of holding it.
wait_for_session() {  # wait_for_session SECONDS
  timeout "$1" wineserver -w 2>/dev/null && return
  local status=$?
  [ $status -eq 124 ] || return 0  # no session: nothing to wait for
  echo "wine-run: the Wine session of $WINEPREFIX still runs after $1 s" >&2
  return 1
}
if [ "${1:-}" = --end ]; then
  [ -d "$WINEPREFIX" ] || exit 0
  wait_for_session 20 && exit 0
  wineserver -k 2>/dev/null || true
  exit 1
fi
# A 64-bit prefix is made by the 64-bit loader; the 32-bit programs in it still start with wine.
boot=$wine
[ "$WINEARCH" = win64 ] && boot=$(command -v wine64 || echo /usr/lib/wine/wine64)
# A test's own prefix is the project's one copied, its DLLs and fonts hard links to that one's
# (Wine writes none of them), its registry and settings its own: some 20 MB instead of 600.
base=$here/build/wineprefix
[ "$WINEARCH" = win64 ] && base+=64
share_prefix() {  # share_prefix FROM TO
  local d
  for d in drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs drive_c/windows/Fonts; do
    [ -d "$1/$d" ] || continue
    mkdir -p "$2/$(dirname "$d")" && cp -al "$1/$d" "$2/$d" || return 1
  done
  tar -C "$1" --exclude=./drive_c/windows/system32 --exclude=./drive_c/windows/syswow64 \
    --exclude=./drive_c/windows/winsxs --exclude=./drive_c/windows/Fonts --exclude='./*.reg' -cf - . |
    tar -C "$2" -xf - && cp -p "$1"/*.reg "$2/"  # the registry last: it marks the prefix made
}
make_prefix() {  # make_prefix PREFIX FD
  [ -f "$1/system.reg" ] && return 0
  mkdir -p "$(dirname "$1")"
  # Tests start in parallel: one of them makes the prefix, the others wait for it.
  eval "exec $2>\"\$1.lock\""
  flock "$2"
  if [ ! -f "$1/system.reg" ]; then
    mkdir -p "$1"
    if [ "$1" = "$base" ] || ! share_prefix "$base" "$1"; then
      rm -rf --one-file-system "${1:?}"/* "$1"/.update-timestamp && mkdir -p "$1"
      WINEPREFIX=$1 DISPLAY= "$boot" wineboot --init >/dev/null 2>&1 || true
      WINEPREFIX=$1 wait_for_session 120 || true
    fi
  fi
  flock -u "$2"
  eval "exec $2>&-"
}
[ "$WINEPREFIX" != "$base" ] && make_prefix "$base" 8
make_prefix "$WINEPREFIX" 9
# Wine's own fonts (fonts-wine): this Wine does not put them into a new prefix, and without
# them "MS Sans Serif" and Tahoma lack Cyrillic. MS Sans Serif takes its Cyrillic face, as on a
# Russian system; the prefix's locale, and so its number settings, stay as they are.
fonts=/usr/share/wine/fonts
if [ -f "$fonts/sserifer.fon" ] && [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/sserifer.fon" ]; then
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/drive_c/windows/Fonts/sserifer.fon" ]; then
    cp -n "$fonts"/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    DISPLAY= "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
      /v "MS Sans Serif" /d sserifer.fon /f >/dev/null 2>&1 || true
    wait_for_session 60 || true
  fi
  flock -u 9
  exec 9>&-
fi

# --display: the program makes windows. Where there is no X display it gets a virtual one, in
# a Wine session of its own: the session's desktop stays on the display it started on, so one
# begun without a display is let end first, and this one ends before its display goes.
if [ "${1:-}" = --display ]; then
  shift
  if [ -z "${DISPLAY:-}" ] || [ -n "${OZMIREL_SCREEN:-}" ]; then
    if ! command -v xvfb-run >/dev/null; then
      echo "wine-run: skipped: no X display (DISPLAY is empty) and no xvfb-run to make one" >&2
      exit 77
    fi
    wait_for_session 60 || exit 1
    exec env -u DISPLAY "$here/scripts/xvfb-run" -a -s "-screen 0 ${OZMIREL_SCREEN:-1280x1024x24}" bash -c '
      "$0" "$@"; status=$?
      timeout 60 wineserver -w || { echo "wine-run: the Wine session still runs after 60 s: ended" >&2
                                    wineserver -k; status=1; }
      exit $status' "$wine" "$@"
  fi
fi
exec "$wine" "$@"
