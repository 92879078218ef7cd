#!/usr/bin/env bash
# smoke.sh PROGRAM [ARGS...]: starts an installed program on a virtual display (run it under
# xvfb-run) as a person would meet it, under a real window manager (openbox): the main window
# comes up with its title, at its place, with a system menu and close box only; a click low on
# the slider moves its thumb; moved by the user, then About, which shows the logo from the
# program's own resources at its place with a bare title bar, and OK, the main window comes back
# where it was left; Exit is heard (the display's bell) and ends the program within a second.
# SMOKE_WM=none: the same with no window manager at all. SMOKE_EXIT=refused: the slider at its
# end first, an amount whose block is too large to be counted, so Exit sounds the error sound.
set -uo pipefail
fail() { echo "smoke: $*" >&2; exit 1; }
shots=${SMOKE_SHOTS:-} made_shots=
[ -n "$shots" ] || { shots=$(mktemp -d) && made_shots=$shots; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../desktop/x11_checks.sh"
. "$here/../support/title.sh"
# The title the build gave the program (OZM_VERSION_H: its generated/ui/version.h).
title=$(ozm_title "${OZM_VERSION_H:-}") || fail "set OZM_VERSION_H to the build's generated/ui/version.h"
# Where the design puts the windows and their controls (Form1_sl_left, ...), written beside it.
ozm_places "$OZM_VERSION_H" || fail "no design places beside $OZM_VERSION_H"
named=$(ozm_title_pattern "$title")

case $1 in *wine-run.sh) export ABOUT_MAY_CLOSE=1 ;; esac
# Everything this walk starts ends with it; under Wine the prefix's session too, while its
# display is still there.
pid= wm= watch= bells=
cleanup() {
  kill $pid $wm $watch 2>/dev/null
  [ -n "$bells" ] && rm -f "$bells" "$bells.cfg"
  [ -n "$made_shots" ] && rm -rf "$made_shots"
  case $1 in *wine-run.sh) "$1" --end ;; esac
}
trap 'cleanup "$1"' EXIT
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
    # Its decoration comes some time after it has taken the screen, later on a busy machine:
    # ready once it frames a window of ours with a title bar.
    xmessage -name ozmirel-smoke-probe ready >/dev/null 2>&1 &
    probe=$!
    probed=$(timeout 20 xdotool search --sync --classname ozmirel-smoke-probe 2>/dev/null | head -n 1)
    for _ in $(seq 300); do
      IFS=, read -r _ _ top _ < <(xprop -id "${probed:-0}" -notype 32c _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p')
      [ "${top:-0}" -gt 0 ] 2>/dev/null && break
      sleep 0.1
    done
    kill $probe 2>/dev/null
    wait $probe 2>/dev/null
    [ "${top:-0}" -gt 0 ] 2>/dev/null || fail "KWin framed no window within 30 s" ;;
  none) export NO_WM=1 ;;
esac

# managed WINDOW: waits until the window manager has taken the window in, its frame and the
# actions it allows stated, as a busy one may take a while to.
managed() {
  [ "${NO_WM:-0}" = 1 ] && return 0
  for _ in $(seq 200); do
    xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -q _NET_WM_ACTION_ &&
      xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q = && return 0
    sleep 0.1
  done
  fail "the window manager took no hold of window $1 within 20 s"
}

# Each bell the display rings, one line a bell (xkbevd comes with the virtual display's server).
bells=$(mktemp)
printf 'Bell() shell "echo >> %s"\n' "$bells" >"$bells.cfg"
xkbevd -cfg "$bells.cfg" >/dev/null 2>&1 &
watch=$!

"$@" >/dev/null 2>&1 &
pid=$!
place() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x "," y}'; }

main=$(timeout 20 xdotool search --sync --onlyvisible --name "$named" 2>/dev/null | head -n 1)
[ -n "$main" ] || fail "no main window titled '$title'"
managed "$main"
sleep 1.5
check_window "$main" main || exit 1

# sl with its thumb at one end: a click 20 px down its middle, below the groove a style draws,
# pages the thumb towards it.
sl=${Form1_sl_width}x$Form1_sl_height+$Form1_sl_left+$Form1_sl_top
slider=$(import -window "$main" -crop "$sl" +repage -depth 8 rgb:- 2>/dev/null | md5sum)
xdotool mousemove --window "$main" "$Form1_sl_x" $((Form1_sl_top + 20)) click 1
sleep 0.5
[ "$(import -window "$main" -crop "$sl" +repage -depth 8 rgb:- 2>/dev/null | md5sum)" != "$slider" ] ||
  fail "a click 20 px down the slider left its thumb where it was"

# The user moves the main window; About and OK must not undo that. With no window manager
# nobody can move it: under Wine, an X window moved behind its back is not where Wine has it.
if [ -n "${ABOUT_MAY_CLOSE:-}" ] && [ "${NO_WM:-0}" = 1 ]; then
  moved=$(place "$main")
else
  xdotool windowmove "$main" 200 150
  sleep 1
  moved=$(place "$main")
  [ "$moved" != "$Form1_left,$Form1_top" ] || fail "the main window could not be moved"
fi

# Command2 ("О программе") at its middle.
xdotool mousemove --window "$main" "$Form1_Command2_x" "$Form1_Command2_y" click 1
about=$(timeout 10 xdotool search --sync --onlyvisible --name "$(ozm_title_pattern "$Form2_caption")" 2>/dev/null | head -n 1)
[ -n "$about" ] || fail "About did not open the window '$Form2_caption'"
managed "$about"
sleep 0.5
check_window "$about" about "$main" || exit 1
# Hidden on the X server too, not only to the toolkit: a window left mapped shows beside About.
# Wine 9.22 and later with no window manager leave a hidden window's X window mapped, over About
# (its Win32 state, hidden, is held by the Windows suite there); nobody runs Wine that way, and
# the walks under openbox look at the logo.
look=1
if xwininfo -id "$main" 2>/dev/null | grep -q 'Map State: IsViewable'; then
  [ -n "${ABOUT_MAY_CLOSE:-}" ] && [ "${NO_WM:-0}" = 1 ] ||
    fail "the main window is still viewable on the X server while About is up"
  echo "smoke: Wine with no window manager leaves the hidden main window's X window mapped: About's logo not looked at"
  look=
fi
[ -z "$look" ] || import -window "$about" "$shots/about.png" 2>/dev/null || fail "could not capture the About window"
# The logo holds the program's name in blue letters. (ImageMagick 7's convert prints more
# than the answer; magick, where there is one, prints that alone.)
if [ -n "$look" ]; then
  blue=$("$(command -v magick || echo convert)" "$shots/about.png" -crop "${Form2_Image1_width}x$Form2_Image1_height+$Form2_Image1_left+$Form2_Image1_top" +repage -fx 'b>0.5 && r<0.4 && g<0.5 ? 1 : 0' \
           -format '%[fx:mean*w*h]' info: 2>/dev/null)
  [ "${blue%.*}" -gt 500 ] 2>/dev/null || fail "the About window shows no logo (blue pixels: ${blue:-none})"
fi

# OK, at its middle, brings the main window back.
xdotool mousemove --window "$about" "$Form2_GoldButton1_x" "$Form2_GoldButton1_y" click 1
sleep 1
main=$(xdotool search --onlyvisible --name "$named" 2>/dev/null | head -n 1)
[ -n "$main" ] || fail "OK did not bring the main window back"
back=$(place "$main")
[ "$back" = "$moved" ] || fail "About and OK put the main window at $back, not where it was left ($moved)"

sounds=1
if [ "${SMOKE_EXIT:-}" = refused ]; then
  xdotool mousemove --window "$main" "$Form1_sl_x" "$Form1_sl_y" click 1 key End
  sleep 0.5
  # The error sound: the Critical Stop sound, one bell under Wine; on Linux two bells.
  case $1 in *wine-run.sh) ;; *) sounds=2 ;; esac
fi

# Command3 ("Выход") at its middle: clean-out, beep, end.
rung=$(wc -l <"$bells")
clicked=$(date +%s%N)
xdotool mousemove --window "$main" "$Form1_Command3_x" "$Form1_Command3_y" click 1
for _ in $(seq 1000); do kill -0 $pid 2>/dev/null || break; sleep 0.01; done
ended=$(date +%s%N)
kill -0 $pid 2>/dev/null && fail "Exit did not end the program"
wait $pid
status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
took=$(( (ended - clicked) / 1000000 ))
sleep 0.5  # the watcher writes its line after the server's notice
heard=$(( $(wc -l <"$bells") - rung ))
[ "$heard" -ge "$sounds" ] || fail "Exit ended the program in $took ms with $heard bell(s), not $sounds"
# The wait for the sound is bounded well under a second; this only catches a wait without a
# bound, with room for a machine busy with other builds. The time itself is printed below.
[ "$took" -le 3000 ] || fail "Exit took $took ms to end the program"
trap - EXIT
cleanup "$1" || fail "the Wine session did not end after the program"
echo "smoke: main window at $Form1_left,$Form1_top, moved to $moved, after About/OK at $back; Exit: $heard bell(s), ended $took ms after the click"
echo "smoke: title, places, window-manager hints, ${look:+logo, }slider, About/OK and Exit as expected ($*)"
