#!/usr/bin/env bash
# make_locales.sh DIR NAME...: compiles each locale NAME (language_TERRITORY.CODESET) from
# the locales package's sources into DIR, for LOCPATH; the machine's own set is left alone.
set -euo pipefail
dir=$1
shift
mkdir -p "$dir"
for name in "$@"; do
  [ -f "$dir/$name/LC_NUMERIC" ] && continue
  # -c: some sources warn about characters the 8-bit codesets lack; the locale is still right.
  localedef -c -i "${name%%.*}" -f "${name#*.}" "$dir/$name" >/dev/null 2>&1 || true
  [ -f "$dir/$name/LC_NUMERIC" ] || { echo "could not build $name" >&2; exit 1; }
done
echo "locales in $dir: $*"
