# Sourced by the shell tests: ozm_title VERSION_H prints the main window's title, "Ozmirel "
# and the version the build wrote into VERSION_H (generated/ui/version.h in its build folder).
ozm_title() {
  local title
  title=$(sed -nE 's/^#define OZM_VERSION_TEXT "(.*)"$/Ozmirel \1/p' "$1" 2>/dev/null)
  [ -n "$title" ] || { echo "no version in ${1:-(no file named)}" >&2; return 1; }
  echo "$title"
}
# ozm_title_pattern TITLE: TITLE as an anchored extended regular expression (xdotool --name).
ozm_title_pattern() { printf '^%s$' "$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$1")"; }

# ozm_places VERSION_H: reads the windows' design that the build wrote beside VERSION_H
# (generated/ui/places.sh: Form1_Command2_x, gold_edge, ...) and exports its path as OZM_PLACES,
# for scripts started from here.
ozm_places() {
  local file=${1%/*}/places.sh
  [ -r "$file" ] || { echo "no design places at ${file} (the build writes them)" >&2; return 1; }
  . "$file" && export OZM_PLACES=$file
}
