# Sourced by the desktop checks: what a window manager reads from the program's two windows.
# check_window WINDOW main|about [MAIN_WINDOW]: place of the client area, Motif hints, the
# window manager's allowed actions, the icon. Says what is wrong and returns 1, else 0.

# Motif hints: flags 1 functions, 2 decorations; functions 2 resize, 8 minimize, 16 maximize,
# 32 close; decorations 4 resize handles, 16 system menu, 32 minimize, 64 maximize.
has() { (( ($1 & $2) != 0 )); }

check_window() {
  local id=$1 kind=$2 main=${3:-} x y hints flags func decor actions
  read -r x y < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
  # Where the design puts the client area (ozm_places in tests/support/title.sh has read it).
  local want="$Form1_left $Form1_top"
  [ "$kind" = about ] && want="$Form2_left $Form2_top"
  [ "${CHECK_PLACE:-1}" = 0 ] || [ "$x $y" = "$want" ] ||
    { echo "$kind: client area at $x,$y, not ${want/ /,}" >&2; return 1; }

  hints=$(xprop -id "$id" -notype 32c _MOTIF_WM_HINTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r flags func decor _ <<<"$hints"
  [ -n "$flags" ] || { echo "$kind: no _MOTIF_WM_HINTS" >&2; return 1; }
  has "$flags" 1 && ! has "$func" 2 && ! has "$func" 8 && ! has "$func" 16 ||
    { echo "$kind: _MOTIF_WM_HINTS functions allow resize, minimize or maximize: $hints" >&2; return 1; }
  has "$flags" 2 && ! has "$decor" 4 && ! has "$decor" 32 && ! has "$decor" 64 ||
    { echo "$kind: _MOTIF_WM_HINTS decorations missing or with resize, minimize or maximize: $hints" >&2; return 1; }
  if [ "$kind" = main ]; then
    has "$func" 32 && has "$decor" 16 || { echo "main: no close box or system menu: $hints" >&2; return 1; }
  else
    ! has "$decor" 16 || { echo "about: a system menu: $hints" >&2; return 1; }
    # Wine grants every window the close function; the program meets that close as OK.
    [ "${ABOUT_MAY_CLOSE:-0}" = 1 ] || ! has "$func" 32 || { echo "about: a close box: $hints" >&2; return 1; }
  fi

  [ "${NO_WM:-0}" = 1 ] && return 0  # the actions below are a window manager's to allow
  actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS)
  if [ "${WM_HONOURS_MINIMIZE:-0}" = 1 ]; then
    case $actions in *_NET_WM_ACTION_MINIMIZE*) echo "$kind: the window manager allows minimizing: $actions" >&2; return 1 ;; esac
  fi
  case $actions in
    *_NET_WM_ACTION_RESIZE*|*_NET_WM_ACTION_MAXIMIZE*)
      echo "$kind: the window manager allows resizing or maximizing: $actions" >&2; return 1 ;;
  esac
  if [ "$kind" = main ]; then
    case $actions in *_NET_WM_ACTION_CLOSE*) ;; *) echo "main: no close action: $actions" >&2; return 1 ;; esac
    xprop -id "$id" _NET_WM_ICON | grep -q 'Icon (16 x 16)' || { echo "main: no 16 px icon" >&2; return 1; }
  elif [ -n "$main" ]; then
    # Any icon the About window carries is the window manager's stand-in, never the program's.
    [ "$(xprop -id "$id" -notype 32c _NET_WM_ICON)" != "$(xprop -id "$main" -notype 32c _NET_WM_ICON)" ] ||
      { echo "about: carries the program's icon" >&2; return 1; }
  fi
  return 0
}
