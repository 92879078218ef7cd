#!/usr/bin/env bash
# about_icon.sh WINE_RUN PROGRAM: under openbox on a virtual display (run it under xvfb-run),
# About shows no icon in its title bar. Wine hands the window manager an icon for every window
# (_NET_WM_ICON), its own stand-in where the window has none; About's must be there and wholly
# transparent, or openbox draws one. The main window's, the program's, shows.
set -uo pipefail
fail() { echo "about_icon: $*" >&2; exit 1; }
command -v openbox >/dev/null || { echo "about_icon: SKIPPED: openbox is not installed"; exit 0; }
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$@" >/dev/null 2>&1 &
pid=$!
trap 'kill $pid $wm 2>/dev/null' EXIT

# opaque WINDOW: how many of the pixels of the icons it carries are not wholly transparent, or
# "none" where it carries none.
opaque() {
  xprop -id "$1" -notype 32c _NET_WM_ICON | awk -F' = ' '
    NF < 2 { print "none"; exit }
    { n = split($2, v, ", "); seen = 0
      for (i = 1; i + 1 <= n; i += 2 + v[i] * v[i + 1]) {
        for (j = i + 2; j < i + 2 + v[i] * v[i + 1]; j++) if (v[j] >= 16777216) seen++
      }
      print seen }'
}

main=$(timeout 60 xdotool search --sync --onlyvisible --name '^Ozmirel [0-9]' 2>/dev/null | head -n 1)
[ -n "$main" ] || fail "no main window"
sleep 1.5
shown=$(opaque "$main")
[ "$shown" != none ] && [ "$shown" -gt 0 ] || fail "the main window carries no icon to show ($shown)"
# О программе, two tabs from the slider.
xdotool key --window "$main" Tab Tab space
about=$(timeout 10 xdotool search --sync --onlyvisible --name '^О программе Ozmirel$' 2>/dev/null | head -n 1)
[ -n "$about" ] || fail "About did not open"
sleep 1
got=$(opaque "$about")
[ "$got" = 0 ] || fail "About carries an icon with $got pixels to show (none: Wine's stand-in goes to the window manager)"
echo "about_icon: the main window's icon shows $shown pixels, About's none"
