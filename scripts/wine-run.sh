#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own 32-bit prefix, made on first use.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${OZMIREL_WINEPREFIX:-$here/build/wineprefix}
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine || echo /usr/lib/wine/wine)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # Tests start in parallel: one of them makes the prefix, the others wait for it.
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    DISPLAY= "$wine" wineboot --init >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  fi
  flock -u 9
  exec 9>&-
fi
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
    wineserver -w 2>/dev/null || true
  fi
  flock -u 9
  exec 9>&-
fi
exec "$wine" "$@"
