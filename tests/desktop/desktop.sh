#!/usr/bin/env bash
# desktop.sh CHECK PROGRAM: the Linux program on the desktop parts people run, each check on a
# virtual display of its own (started here):
#   scale    a scale of 2 on a 1280x1024 screen under openbox: both windows whole on the screen
#   late_wm  the same with openbox starting six seconds after the main window shows, as when a
#            session's window manager comes up late: the window is placed again in its frame
#   moved    under openbox, the main window moved by another client at moments from its first
#            showing to after it has settled: each move stays
#   dark     the Adwaita-Dark style: the captions read on their grey at 4.5:1 or better
#   idle     no window manager at all: the program waits for a frame that never comes without
#            waking for it: over 5 seconds, at most ten wakeups a second
#   atspi    the accessibility tree through AT-SPI: window roles and names, captions and values
#   wayland  a Wayland compositor (weston, headless): with an X display too the windows go
#            there; with Wayland alone the program still starts and runs; in weston's window on
#            the X display, Qt's own minimize and maximize are undone and About's close acts as OK
set -uo pipefail
check=$1 program=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_STYLE_OVERRIDE WAYLAND_DISPLAY
export PROGRAM=$program HERE=$here CHECK=$check
. "$here/../support/title.sh"
# The main window's title as the build wrote it (OZM_VERSION_H: its generated/ui/version.h).
TITLE=$(ozm_title "${OZM_VERSION_H:-}") || exit 1
NAMED=$(ozm_title_pattern "$TITLE")
export TITLE NAMED
# The windows' design as the build wrote it beside version.h: where to click and look.
ozm_places "${OZM_VERSION_H:-}" || exit 1
ABOUT_NAMED=$(ozm_title_pattern "$Form2_caption")
export ABOUT_NAMED
skip() { echo "desktop $check: SKIPPED: $*"; exit 0; }
for tool in xvfb-run openbox xdotool xwininfo xprop import; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (scripts/bootstrap.sh installs it)"
done

on_display() {  # on_display SIZE SCRIPT: runs SCRIPT in bash on a new virtual display under openbox
  "$here/../../scripts/xvfb-run" -a -s "-screen 0 ${1}x24" bash -c "
    set -uo pipefail
    fail() { echo \"desktop $check: \$*\" >&2; exit 1; }
    start_wm() {  # returns once openbox manages the screen
      openbox >/dev/null 2>&1 &
      for _ in \$(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
        sleep 0.1
      done
      fail 'openbox did not start'
    }
    [ -n \"\${LATE_WM:-}\" ] || start_wm
    $2"
}

case $check in
late_wm) export LATE_WM=6 ;&
scale)
  on_display 1280x1024 '
    . "$HERE/x11_checks.sh"
    QT_SCALE_FACTOR=2 "$PROGRAM" >/dev/null 2>&1 & pid=$!
    trap "kill $pid 2>/dev/null" EXIT
    whole() {  # whole WINDOW NAME: the framed window comes to lie on the 1280x1024 screen
      for _ in $(seq 50); do
        sleep 0.1
        read -r x y w h < <(xwininfo -id "$1" | awk "/Absolute upper-left X/ {x=\$NF} /Absolute upper-left Y/ {y=\$NF}
                                                     /Width:/ {w=\$NF} /Height:/ {h=\$NF} END {print x, y, w, h}")
        IFS=, read -r l r t b < <(xprop -id "$1" -notype 32c _NET_FRAME_EXTENTS | sed "s/.*= //; s/ //g")
        [ -n "$b" ] && (( x - l >= 0 && y - t >= 0 && x + w + r <= 1280 && y + h + b <= 1024 )) && break
      done
      (( x - l >= 0 && y - t >= 0 && x + w + r <= 1280 && y + h + b <= 1024 )) ||
        fail "$2 at $x,$y, ${w}x$h with frame $l,$r,$t,$b: not whole on the screen"
      echo "desktop $CHECK: $2 client area at $x,$y, ${w}x$h"
    }
    main=$(timeout 20 xdotool search --sync --onlyvisible --name "$NAMED" | head -n 1)
    [ -n "$main" ] || fail "no main window"
    if [ -n "${LATE_WM:-}" ]; then sleep "$LATE_WM"; start_wm; fi
    whole "$main" main
    xdotool mousemove --window "$main" $((2 * Form1_Command2_x)) $((2 * Form1_Command2_y)) click 1  # at twice its place
    about=$(timeout 10 xdotool search --sync --onlyvisible --name "$ABOUT_NAMED" | head -n 1)
    [ -n "$about" ] || fail "About did not open"
    whole "$about" About
    xdotool mousemove --window "$about" $((2 * Form2_GoldButton1_x)) $((2 * Form2_GoldButton1_y)) click 1  # OK
    sleep 1
    xdotool search --onlyvisible --name "$NAMED" >/dev/null || fail "OK out of reach"
  ' ;;
moved)
  on_display 1024x768 '
    place() { xwininfo -id "$1" | awk "/Absolute upper-left X/ {x=\$NF} /Absolute upper-left Y/ {y=\$NF} END {print x \",\" y}"; }
    log=$(mktemp)
    for delay in 0 0.1 0.3 0.7 1.5; do
      "$PROGRAM" >"$log" 2>&1 & pid=$!
      trap "kill $pid 2>/dev/null; rm -f $log" EXIT
      # Found and moved by one xdotool, so that the delay counts from the showing itself.
      timeout 20 xdotool search --sync --onlyvisible --name "$NAMED" sleep "$delay" windowmove %1 200 150 || {
        echo "desktop $CHECK: the program, $(ps -o stat= -p $pid || echo gone), said:"; sed "s/^/  /" "$log"
        echo "desktop $CHECK: the windows on the screen:"; xwininfo -root -children | grep "^ *0x" | head -n 20
        fail "no main window ($delay s)"
      }
      main=$(xdotool search --onlyvisible --name "$NAMED" | head -n 1)
      frame=$(xwininfo -tree -id "$main" | awk "/Parent window id:/ {print \$4}")
      # Past the second in which the program may still be placing it.
      sleep 2.5
      at=$(place "$main")
      [ "$at" = 200,150 ] || fail "moved to 200,150 ${delay} s after it showed, the main window went to $at"
      echo "desktop $CHECK: moved ${delay} s after it showed, the main window stays at $at"
      kill $pid; wait $pid 2>/dev/null || true
      # Its frame gone before the next start: xdotool (3.20160805) ends at a window destroyed
      # under its search.
      for _ in $(seq 50); do xwininfo -id "$frame" >/dev/null 2>&1 || break; sleep 0.1; done
    done
  ' ;;
dark)
  python3 -c 'import sys' 2>/dev/null || skip "python3 is not installed"
  [ -n "$(find /usr/lib -path '*qt6/plugins/styles/*adwaita*' 2>/dev/null | head -n 1)" ] ||
    skip "the Adwaita styles for Qt 6 (adwaita-qt6) are not installed"
  on_display 1024x768 '
    shot=$(mktemp --suffix=.ppm)
    QT_STYLE_OVERRIDE=Adwaita-Dark "$PROGRAM" >/dev/null 2>&1 & pid=$!
    trap "kill $pid 2>/dev/null; rm -f $shot $shot.txt" EXIT
    main=$(timeout 20 xdotool search --sync --onlyvisible --name "$NAMED" | head -n 1)
    [ -n "$main" ] || fail "no main window"
    # A busy machine may not have painted the window yet: the last of a few shots counts.
    for try in 1 2 3 4 5; do
      sleep 1
      import -window "$main" -depth 8 "$shot" || fail "no screenshot"
      python3 "$HERE/contrast.py" "$shot" >"$shot.txt" 2>&1 && break
    done
    cat "$shot.txt"
    python3 "$HERE/contrast.py" "$shot" >/dev/null 2>&1 || exit 1
  ' ;;
idle)
  "$here/../../scripts/xvfb-run" -a -s "-screen 0 1024x768x24" bash -c '
    "$PROGRAM" >/dev/null 2>&1 & pid=$!
    trap "kill $pid 2>/dev/null" EXIT
    timeout 20 xdotool search --sync --onlyvisible --name "$NAMED" >/dev/null ||
      { echo "desktop idle: no main window" >&2; exit 1; }
    sleep 1
    # Voluntary context switches of its main thread, where its timers run: each is a wait that
    # ended, a wakeup (preemptions, which a busy machine adds, and other threads left out).
    count() { awk "/^voluntary_ctxt_switches/ {print \$2}" /proc/$pid/status; }
    a=$(count); sleep 5; b=$(count)
    echo "desktop idle: $((b - a)) wakeups in 5 seconds with no window manager"
    # Timer1 and its repaint wake it a few times a second; looking for a frame ten times a
    # second came to twenty.
    (( b - a <= 50 )) || { echo "desktop idle: more than ten wakeups a second" >&2; exit 1; }
  ' ;;
atspi)
  command -v dbus-run-session >/dev/null || skip "dbus is not installed"
  # Debian's own Python, where python3-pyatspi lives, even where another python3 comes first.
  export PY=/usr/bin/python3
  [ -x "$PY" ] || PY=python3
  "$PY" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
  [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
  on_display 1024x768 '
    exec dbus-run-session -- bash -c "
      QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \"\$PROGRAM\" >/dev/null 2>&1 & pid=\$!
      trap \"kill \$pid 2>/dev/null\" EXIT
      timeout 20 xdotool search --sync --onlyvisible --name \"\$NAMED\" >/dev/null || exit 1
      sleep 2
      timeout 60 \"\$PY\" \"\$HERE/atspi_tree.py\"
    "
  ' ;;
wayland)
  command -v weston >/dev/null || skip "weston is not installed"
  [ -n "$(find /usr/lib -path '*qt6/plugins/platforms/libqwayland*' 2>/dev/null | head -n 1)" ] ||
    skip "Qt 6 Wayland support (qt6-wayland) is not installed"
  on_display 1024x768 '
    export XDG_RUNTIME_DIR=$(mktemp -d) socket=ozmirel-$$
    chmod 700 "$XDG_RUNTIME_DIR"
    weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$XDG_RUNTIME_DIR/weston.log" 2>&1 &
    weston=$!
    # Both compositors end with the check, and their helpers with them, before the display goes.
    trap "kill \$weston \${weston_x11:-} \${pid:-} 2>/dev/null
          for _ in \$(seq 50); do ps -o stat= -p \$weston,\${weston_x11:-\$weston} | grep -qv Z || break; sleep 0.1; done
          rm -rf $XDG_RUNTIME_DIR" EXIT
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start: $(tail -n 3 "$XDG_RUNTIME_DIR/weston.log")"
    export WAYLAND_DISPLAY=$socket

    # Both reachable: the X display, as in a Wayland desktop with XWayland.
    "$PROGRAM" >/dev/null 2>&1 & pid=$!
    timeout 20 xdotool search --sync --onlyvisible --name "$NAMED" >/dev/null ||
      fail "with WAYLAND_DISPLAY and DISPLAY the window did not appear on the X display"
    kill $pid; wait $pid 2>/dev/null
    echo "desktop wayland: with an X display reachable the window is on it"

    # Wayland alone: the program starts, shows its window to the compositor and keeps running.
    log=$XDG_RUNTIME_DIR/client.log
    env -u DISPLAY WAYLAND_DEBUG=1 "$PROGRAM" >/dev/null 2>"$log" & pid=$!
    for _ in $(seq 100); do grep -qF "set_title(\"$TITLE\")" "$log" && break; sleep 0.1; done
    grep -qF "set_title(\"$TITLE\")" "$log" || fail "with Wayland alone no window was titled: $(grep -v "^\[" "$log" | tail -n 3)"
    sleep 2
    kill -0 $pid 2>/dev/null || fail "with Wayland alone the program ended"
    echo "desktop wayland: with Wayland alone the program runs, its window titled"
    kill $pid; wait $pid 2>/dev/null

    # Wayland alone, in weston'"'"'s own window on the X display, clicked as a person would: Qt draws
    # its own title bar with minimize, maximize and close whatever the window asks for.
    socket=ozmirel-x11-$$
    weston --backend=x11-backend.so --socket="$socket" --width=1024 --height=768 --idle-time=0 \
      >"$XDG_RUNTIME_DIR/weston-x11.log" 2>&1 &
    weston_x11=$!
    for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
    [ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston (X11) did not start: $(tail -n 3 "$XDG_RUNTIME_DIR/weston-x11.log")"
    timeout 10 xdotool search --sync --class weston >/dev/null || fail "no weston window on the X display"
    WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$PROGRAM" >/dev/null 2>"$log" & pid=$!
    # The client area'"'"'s place, from the first pixel of the gold buttons'"'"' edge: 4 px into the
    # first button, which stands at GX,GY in the client area.
    origin() {  # origin GX GY: sets x and y
      local at
      for _ in $(seq 30); do
        sleep 0.3
        at=$(import -window root -depth 8 txt:- 2>/dev/null | grep -m 1 -i "#$gold_edge" | cut -d: -f1)
        [ -n "$at" ] && break
      done
      [ -n "$at" ] || fail "no window on weston'"'"'s output"
      x=$(( ${at%,*} - $1 - 4 )) y=$(( ${at#*,} - $2 ))
    }
    click() { xdotool mousemove "$1" "$2" click 1; sleep 1.5; }  # on the screen, as the shots are
    origin "$Form1_Command1_left" "$Form1_Command1_top"
    click $((x + 354)) $((y - 15))  # maximize
    kill -0 $pid 2>/dev/null || fail "maximize on Wayland ended the program: $(grep -v "^\[" "$log" | tail -n 2)"
    grep -q "unset_maximized" "$log" || fail "maximize on Wayland was not undone"
    click $((x + 331)) $((y - 15))  # minimize
    kill -0 $pid 2>/dev/null || fail "minimize on Wayland ended the program"
    origin "$Form1_Command1_left" "$Form1_Command1_top"  # shown again, wherever the compositor puts it
    echo "desktop wayland: Qt'"'"'s minimize and maximize are undone, and the window stays"
    click $((x + Form1_Command2_x)) $((y + Form1_Command2_y))  # О программе
    grep -qF "set_title(\"$Form2_caption\")" "$log" || fail "About did not open on Wayland"
    titled=$(grep -cF "set_title(\"$TITLE\")" "$log")
    origin "$Form2_GoldButton1_left" "$Form2_GoldButton1_top"  # About'"'"'s OK, the only gold while it is up
    click $((x + 385)) $((y - 15))  # About'"'"'s close, which Qt draws
    kill -0 $pid 2>/dev/null || fail "About'"'"'s close ended the program"
    (( $(grep -cF "set_title(\"$TITLE\")" "$log") > titled )) || fail "About'"'"'s close did not bring the main window back"
    echo "desktop wayland: About'"'"'s close acts as OK"
  ' ;;
*) echo "desktop.sh: unknown check $check" >&2; exit 2 ;;
esac
status=$?
[ $status -eq 0 ] && echo "desktop $check: passed"
exit $status
