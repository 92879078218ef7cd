#!/usr/bin/env bash
# blocks.sh TAG DIR PAGE...: writes each command block of the pages fenced as ```sh TAG (TAG -:
# fenced as plain ```sh) to DIR/1.sh, DIR/2.sh, ... in the pages' order and each page's own,
# with the fence's indentation taken off, and DIR/N.where naming its page and line; prints how
# many there were. The tags: none (run by tests/docs/check.sh in a scratch clone), and the
# install blocks deb-install, deb-remove, deb-debug, rpm-install, rpm-remove (run by
# tests/docs/install.sh on a scratch system).
set -euo pipefail
tag=$1 dir=$2
shift 2
rm -rf "$dir" && mkdir -p "$dir"
n=0
for page in "$@"; do
  n=$(awk -v tag="$tag" -v dir="$dir" -v n="$n" -v page="$page" '
    !inside && match($0, /^ *```sh( .*)?$/) {
      indent = index($0, "`") - 1; t = substr($0, indent + 6); sub(/^ /, "", t)
      if (t == "") t = "-"
      if (t == tag) { inside = 1; n++; file = dir "/" n ".sh"; printf "" > file
                      print page ":" NR > (dir "/" n ".where"); close(dir "/" n ".where") }
      next
    }
    inside && $0 ~ /^ *```$/ { inside = 0; close(file); next }
    inside { print substr($0, indent + 1) >> file }
    END { if (inside) { print "blocks.sh: " page ": a ```sh " tag " block is not closed" > "/dev/stderr"; exit 1 }
          print n }
  ' "$page")
done
echo "$n"
