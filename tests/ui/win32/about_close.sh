#!/usr/bin/env bash
# about_close.sh WM WINE_RUN PROGRAM: on a virtual display (run it under xvfb-run; xfwm4 inside a
# D-Bus session) under WM (openbox, xfwm4, none, or desktop: Wine's own desktop, no window
# manager), About is closed each way a user closes a window: Alt+F4 pressed as a key, the window
# manager's close request (WM_DELETE_WINDOW, sent from the X side as a window manager sends it;
# not in Wine's desktop, whose windows no window manager sees) and, where a window manager draws
# one, a click on its close box. Each close acts as OK: About goes, the main window comes back
# where it was, and the focus is on О программе, so that Space opens About again. While About is
# up the main window is not viewable under a window manager or in Wine's desktop. At the end
# Escape leaves About and Alt+F4 closes the main window, which ends the program.
# ABOUT_CLOSE_SHOTS=DIR: a shot of the screen with About up is kept there as about-WM.png.
set -uo pipefail
wm_name=$1
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../support/title.sh"
fail() { echo "about_close ($wm_name): $*" >&2; exit 1; }
skip() { echo "about_close ($wm_name): SKIPPED: $*"; exit 0; }
title=$(ozm_title "${OZM_VERSION_H:-}") || fail "set OZM_VERSION_H to the build's generated/ui/version.h"
ozm_places "$OZM_VERSION_H" || exit 1
named=$(ozm_title_pattern "$title") about_named=$(ozm_title_pattern "$Form2_caption")
command -v python3 >/dev/null || skip "python3 is not installed"

pid= wm= wine_run=$1
trap 'kill $pid $wm 2>/dev/null; "$wine_run" --end' EXIT
routes="alt+F4 WM_DELETE_WINDOW"
case $wm_name in
  openbox) command -v openbox >/dev/null || skip "openbox is not installed"
           openbox >/dev/null 2>&1 & wm=$! ;;
  xfwm4) command -v xfwm4 >/dev/null || skip "xfwm4 is not installed"
         xfwm4 --compositor=off >/dev/null 2>&1 & wm=$! ;;
  none) ;;
  desktop) routes=alt+F4 ;;
  *) fail "no such window manager here: $wm_name" ;;
esac
if [ -n "$wm" ]; then
  routes+=" close-box"
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "$wm_name did not start"
fi
# framed WINDOW: once the window manager has framed the window (at once with none).
framed() {
  [ -z "$wm" ] && return 0
  for _ in $(seq 200); do
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && return 0
    sleep 0.1
  done
  fail "$wm_name framed window $1 in no 20 s"
}
place() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x "," y}'; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# active WINDOW: the window manager makes the window the active one within 5 s. (With none, the
# keys go where the pointer is: Space opening About is the proof there.)
active() {
  local now
  [ -z "$wm" ] && return 0
  for _ in $(seq 50); do
    now=$(xdotool getactivewindow 2>/dev/null)
    [ "$now" = "$1" ] && return 0
    sleep 0.1
  done
  echo "about_close ($wm_name): the keyboard is at window ${now:-none}, not $1" >&2
  return 1
}
# press KEY PATTERN: KEY brings a window so named up within 4 s. Wine can drop a key that comes
# while it is still bringing a window to the front, so a key that brought nothing is pressed once
# more, as a person would; with the focus on another control it brings nothing however often.
press() {
  local try
  for try in 1 2; do
    xdotool key "$1"
    timeout 4 xdotool search --sync --onlyvisible --name "$2" >/dev/null 2>&1 && return 0
  done
  return 1
}
# gone PATTERN: no window so named is viewable within 5 s.
gone() {
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}

if [ "$wm_name" = desktop ]; then
  "$wine_run" explorer /desktop=ozmirel,1024x768 "Z:$(realpath "$2")" >/dev/null 2>&1 &
else
  "$@" >/dev/null 2>&1 &
fi
pid=$!
main=$(timeout 60 xdotool search --sync --onlyvisible --name "$named" 2>/dev/null | head -n 1)
[ -n "$main" ] || fail "no main window"
framed "$main"
sleep 1.5
# Moved by the user where someone can move it; About and its closing must keep that.
if [ -n "$wm" ]; then
  xdotool windowmove "$main" 180 140
  sleep 1
fi
at=$(place "$main")
# О программе at its middle the first time; afterwards Space, where the focus must have come back.
# Wine's desktop takes its pointer on its own window and draws the frames inside: there the
# keyboard goes to О программе, two tabs from the slider.
if [ "$wm_name" = desktop ]; then
  xdotool mousemove 8 8 key Tab Tab space
else
  xdotool mousemove --window "$main" "$Form1_Command2_x" "$Form1_Command2_y" click 1
fi
for route in $routes; do
  about=$(timeout 10 xdotool search --sync --onlyvisible --name "$about_named" 2>/dev/null | head -n 1)
  [ -n "$about" ] || fail "About did not open (before closing it by $route)"
  framed "$about"
  active "$about" || fail "About did not take the keyboard"
  if { [ -n "$wm" ] || [ "$wm_name" = desktop ]; } && viewable "$main"; then fail "the main window is viewable while About is up"; fi
  case $route in
    alt+F4) xdotool key --clearmodifiers alt+F4 ;;
    WM_DELETE_WINDOW) python3 "$here/../../desktop/wm_close.py" "$about" || fail "no close request could be sent" ;;
    close-box)
      # The close box sits at the right end of the title bar, about as wide as the bar is high.
      read -r x y w < <(xwininfo -id "$about" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
                                                   /Width:/ {w=$NF} END {print x, y, w}')
      IFS=, read -r _ r t _ < <(xprop -id "$about" -notype 32c _NET_FRAME_EXTENTS | sed 's/.*= //; s/ //g')
      [ "${t:-0}" -gt 8 ] 2>/dev/null || fail "About has no title bar ($t px)"
      bx=$((x + w + r - t / 2 - 2)) by=$((y - t / 2 - 1))
      if [ -n "${ABOUT_CLOSE_SHOTS:-}" ]; then
        xdotool mousemove "$bx" "$by"
        sleep 0.5
        import -window root "$ABOUT_CLOSE_SHOTS/about-$wm_name.png" 2>/dev/null ||
          fail "could not save the screen to $ABOUT_CLOSE_SHOTS"
      fi
      xdotool mousemove "$bx" "$by" click 1 ;;
  esac
  gone "$about_named" || fail "About stayed after $route"
  main=$(timeout 5 xdotool search --sync --onlyvisible --name "$named" 2>/dev/null | head -n 1)
  [ -n "$main" ] || fail "after $route the main window did not come back"
  active "$main" || fail "after $route the main window did not take the keyboard"
  back=$(place "$main")
  [ "$back" = "$at" ] || fail "after $route the main window came back at $back, not where it was ($at)"
  press space "$about_named" || fail "after $route Space did not open About: the focus was not on О программе"
  echo "about_close ($wm_name): $route closed About; the main window came back at $back"
done
# The last close's focus: Space opened About once more; OK ends the walk.
about=$(timeout 10 xdotool search --sync --onlyvisible --name "$about_named" 2>/dev/null | head -n 1)
[ -n "$about" ] || fail "Space did not open About: the focus was not on О программе"
echo "about_close ($wm_name): each time the focus came back to О программе (Space opened About)"
active "$about" || fail "About did not take the keyboard"
press Escape "$named" || fail "Escape did not bring the main window back"
main=$(timeout 5 xdotool search --sync --onlyvisible --name "$named" 2>/dev/null | head -n 1)
active "$main" || fail "after Escape the main window did not take the keyboard"
xdotool key --clearmodifiers alt+F4
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then fail "Alt+F4 on the main window did not end the program within 10 s"; fi
echo "about_close ($wm_name): Escape left About, Alt+F4 on the main window ended the program"
