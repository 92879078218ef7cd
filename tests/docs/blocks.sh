#!/usr/bin/env bash
# blocks.sh TAG DIR [README]: writes each of the README's command blocks fenced as ```sh TAG to
# DIR/1.sh, DIR/2.sh, ... in the README's order, with the fence's indentation taken off, and
# prints how many there were. The tags: paste (run by tests/docs/check.sh in a scratch clone),
# deb-install, deb-remove, rpm-install, rpm-remove (run by tests/docs/install.sh).
set -euo pipefail
tag=$1 dir=$2
readme=${3:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/README.md}
rm -rf "$dir" && mkdir -p "$dir"
awk -v tag="$tag" -v dir="$dir" '
  !inside && match($0, /^ *```sh /) && substr($0, RLENGTH + 1) == tag {
    inside = 1; indent = RLENGTH - length("```sh "); n++; file = dir "/" n ".sh"
    printf "" > file; next
  }
  inside && $0 ~ /^ *```$/ { inside = 0; close(file); next }
  inside { print substr($0, indent + 1) >> file }
  END { if (inside) { print "blocks.sh: a ```sh " tag " block is not closed" > "/dev/stderr"; exit 1 }
        print n + 0 }
' "$readme"
