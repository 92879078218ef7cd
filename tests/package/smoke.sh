#!/usr/bin/env bash
# smoke.sh PROGRAM [ARGS...]: starts an installed program on a virtual display (run it under
# xvfb-run) as a person would meet it, under a real window manager (openbox): the main window
# comes up with its title, at its place, with a system menu and close box only; About shows the
# logo from the program's own resources, at its place, with a bare title bar; OK brings the main
# window back, Exit ends it cleanly.
set -uo pipefail
fail() { echo "smoke: $*" >&2; exit 1; }
shots=${SMOKE_SHOTS:-$(mktemp -d)}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../desktop/x11_checks.sh"

case $1 in *wine-run.sh) export ABOUT_MAY_CLOSE=1 ;; esac
# SMOKE_WM=xfwm4 (inside a D-Bus session) for a window manager that also honours the hints'
# minimize and maximize functions; openbox grants every window those whatever it asks, and so
# does SMOKE_WM=kwin (KWin with its Breeze decoration, also inside a D-Bus session) with minimize.
wm=
case ${SMOKE_WM:-openbox} in
  openbox) command -v openbox >/dev/null && { openbox >/dev/null 2>&1 & wm=$!; sleep 1; } ;;
  xfwm4) xfwm4 --compositor=off >/dev/null 2>&1 & wm=$!; sleep 3; export WM_HONOURS_MINIMIZE=1 ;;
  kwin)
    command -v kwin_x11 >/dev/null || { echo "smoke: SKIPPED: kwin_x11 is not installed"; exit 0; }
    KWIN_COMPOSE=N QT_QPA_PLATFORM=xcb kwin_x11 >/dev/null 2>&1 & wm=$!
    for _ in $(seq 150); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
    sleep 2 ;;  # its decoration plugin loads after it has taken the screen
esac

"$@" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid ${wm:-} 2>/dev/null' EXIT

main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Ozmirel 1\.3beta$' 2>/dev/null | head -n 1)
[ -n "$main" ] || fail "no main window titled 'Ozmirel 1.3beta'"
sleep 1.5
check_window "$main" main || exit 1

# Command2 ("О программе") sits at the middle of (296,56)-(377,81) in the client area.
xdotool mousemove --window "$main" 336 68 click 1
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^О программе Ozmirel$' 2>/dev/null | head -n 1)
[ -n "$about" ] || fail "About did not open the window 'О программе Ozmirel'"
sleep 0.5
check_window "$about" about "$main" || exit 1
import -window "$about" "$shots/about.png" 2>/dev/null || fail "could not capture the About window"
# The logo (8,8)-(206,160) holds the program's name in blue letters.
blue=$(convert "$shots/about.png" -crop 198x152+8+8 +repage -fx 'b>0.5 && r<0.4 && g<0.5 ? 1 : 0' \
         -format '%[fx:mean*w*h]' info: 2>/dev/null)
[ "${blue%.*}" -gt 500 ] 2>/dev/null || fail "the About window shows no logo (blue pixels: ${blue:-none})"

# OK at the middle of (320,168)-(393,193) brings the main window back.
xdotool mousemove --window "$about" 356 180 click 1
sleep 1
xdotool search --onlyvisible --name '^Ozmirel 1\.3beta$' >/dev/null 2>&1 || fail "OK did not bring the main window back"

# Command3 ("Выход") at the middle of (296,120)-(377,145): clean-out, beep, end.
xdotool mousemove --window "$main" 336 132 click 1
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Exit did not end the program"
wait $pid
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
trap - EXIT
[ -n "$wm" ] && kill "$wm" 2>/dev/null
echo "smoke: title, places, window-manager hints, logo, About/OK and Exit as expected ($*)"
