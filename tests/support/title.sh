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
# (generated/ui/places.txt: Form1_Command2_x, gold_edge, ...), exports each NAME as its VALUE,
# all that follows the first '=' as it stands, and the file's path as OZM_PLACES.
ozm_places() {
  local file=${1%/*}/places.txt line name
  [ -r "$file" ] || { echo "no design places at ${file} (the build writes them)" >&2; return 1; }
  while IFS= read -r line; do
    case $line in '#'* | '') continue ;; esac
    name=${line%%=*}
    [[ $line == *=* && $name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] || { echo "$file: not NAME=VALUE: $line" >&2; return 1; }
    printf -v "$name" '%s' "${line#*=}" && export "${name?}"
  done <"$file"
  export OZM_PLACES=$file
}
