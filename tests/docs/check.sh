#!/usr/bin/env bash
# check.sh: the pages hold to the tree. Every command block of the README, CONTRIBUTING.md and
# docs/ fenced as ```sh runs, page by page and in each page's order, in a scratch clone of
# these sources, and succeeds; the install blocks (```sh deb-install and the like) run on a
# scratch system (tests/docs/install.sh) with the clone's build. Every link or anchor inside
# the repository leads somewhere; no page writes by hand a count the tree gives (tests, stages,
# targets...). What the pages say the window shows above the 2 GiB cap, the version and the
# symbol versions are the probes' and the binaries' (tests/docs/claims.py); the manuals' date
# and figures and the metainfo's screenshot sizes are what the build filled in from
# CHANGELOG.md, the code and the pictures. Both manual pages, as built, pass mandoc's lint,
# and the English one reads whole under LANG=C with man-db and with mandoc. The licence
# notices built into build/windows and build/linux quote the copyright files of the toolchain
# packages word for word.
# Run after the linux and windows presets are built (./test.sh does so).
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
failures=0
fail() { echo "docs: $*" >&2; failures=$((failures + 1)); }
pages=(README.md CONTRIBUTING.md $(ls docs/*.md))
install_tags=(deb-install deb-remove deb-debug rpm-install rpm-remove)

# --- Links and anchors, and counts written by hand (tests/docs/pages.py).
python3 tests/docs/pages.py "${pages[@]}" CHANGELOG.md || fail "the pages' links or figures (above)"
# Every ```sh block has a tag that something runs.
tags=$(grep -hoE '^ *```sh( .*)?$' "${pages[@]}" | sed -E 's/^ *```sh ?//' | sort -u)
for tag in $tags; do
  [[ " ${install_tags[*]} " == *" $tag "* ]] || fail "a \`\`\`sh $tag block, which nothing runs"
done

# --- What the pages say the window shows, held against the probes of build/linux.
python3 tests/docs/claims.py build/linux build/docs/locales || fail "the pages' claims against the probes (above)"
# The facts the build fills in: the manuals' date is the changelog's, the metainfo's
# screenshot sizes are the pictures'.
day=$(packaging/changelog.sh date CHANGELOG.md)
for page in build/linux/doc/man1/ozmirel.1.in build/linux/doc/ru/man1/ozmirel.1.in; do
  read -r _ _ _ dated _ < <(grep -m1 '^\.TH' "$page")
  [ "$dated" = "$day" ] || fail "$page is dated $dated, not $day, the changelog's date (packaging/linux/man: @ozm_changelog_date@)"
done
# and the worker's and the bell's figures are the code's (cmake/Packaging.cmake reads them).
unknown=$(grep -n UNKNOWN build/linux/doc/man1/ozmirel.1.in build/linux/doc/ru/man1/ozmirel.1.in)
[ -z "$unknown" ] || fail "a manual page's figure is no longer found in the code (cmake/Packaging.cmake): $unknown"
for shot in linux-main linux-about; do
  size=$(python3 -c 'import struct,sys; print("%d %d" % struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' docs/$shot.png)
  said=$(sed -nE "s|.*<image [^>]*width=\"([0-9]+)\" height=\"([0-9]+)\">[^<]*/$shot\.png<.*|\1 \2|p" build/linux/doc/org.example.Ozmirel.metainfo.xml)
  [ "$said" = "$size" ] || fail "the metainfo gives docs/$shot.png as ${said:-no size}, the picture is $size (packaging/linux: @ozm_${shot/-/_}_width@)"
done

# --- The manual pages. mandoc's style notes are left out: it measures a Cyrillic line in its
# escaped form, so every Russian line of more than a few words is "longer than 80 bytes".
# The pages as built (build/linux/doc), with their dates and version filled in.
for page in build/linux/doc/man1/ozmirel.1.in build/linux/doc/ru/man1/ozmirel.1.in; do
  report=$(mandoc -Tlint -Wwarning "$page" 2>&1) || fail "mandoc -Tlint finds fault with $page: $report"
done
# The English page is held to mandoc's style notes too, as the package check holds it. Under
# LANG=C troff has no glyph beyond ASCII, and a term it cannot draw leaves its item
# without one: the English page is ASCII throughout, and both readers read it without a word.
english=build/linux/doc/man1/ozmirel.1.in
report=$(mandoc -Tlint "$english" 2>&1) || fail "mandoc -Tlint, style notes too, finds fault with $english: $report"
odd=$(LC_ALL=C grep -n '[^[:print:][:space:]]' "$english")
[ -z "$odd" ] || fail "$english has characters beyond ASCII: $odd"
said=$(LANG=C LC_ALL=C MANWIDTH=80 man -l "$english" 2>&1 >/dev/null)
[ -z "$said" ] || fail "man-db under LANG=C: $said"
said=$(LANG=C LC_ALL=C mandoc -Tascii "$english" 2>&1 >/dev/null)
[ -z "$said" ] || fail "mandoc under LANG=C: $said"

# --- The notices built into build/windows and build/linux.
tests/docs/notices.sh windows build/windows/doc/THIRD-PARTY-NOTICES.txt build/windows || fail "the Windows notices"
tests/docs/notices.sh linux build/linux/doc/copyright build/linux || fail "the Linux copyright file"

# --- The pages' command blocks, in a scratch clone with this tree's changes, with no display
# (./run.sh then takes its screenshot on a virtual one); then the install blocks with the
# clone's build.
# The blocks' builds take no more jobs than the rest of the run (OZM_JOBS).
export CMAKE_BUILD_PARALLEL_LEVEL=${OZM_JOBS:-$(nproc)} CTEST_PARALLEL_LEVEL=${OZM_JOBS:-$(nproc)}
scratch=$top/build/docs/clone
blocks=$top/build/docs/blocks
rm -rf "$scratch" && mkdir -p "$(dirname "$scratch")"
if git clone -q --no-hardlinks "$top" "$scratch" 2>/dev/null &&
   git ls-files -z --cached --others --exclude-standard |
     tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$scratch"; then
  count=$(tests/docs/blocks.sh - "$blocks" "${pages[@]}") || fail "the pages' command blocks cannot be read"
  [ "${count:-0}" -gt 0 ] || fail "the pages have no \`\`\`sh block"
  for ((i = 1; i <= ${count:-0}; i++)); do
    where=$(cat "$blocks/$i.where")
    out=$(cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 1200 bash -e -o pipefail "$blocks/$i.sh" 2>&1)
    status=$?
    # A GoogleTest filter or a ctest pattern that matches nothing runs nothing and succeeds.
    if [ $status -ne 0 ] || grep -qE 'Running 0 tests from 0 test suites|^No tests were found' <<<"$out"; then
      fail "the block at $where failed ($status): $(head -n 1 "$blocks/$i.sh")"
      tail -n 15 <<<"$out" | sed 's/^/docs:   /' >&2
    else
      echo "docs: ran the block at $where: $(head -n 1 "$blocks/$i.sh")"
    fi
  done
  if [ -x "$scratch/build/linux/ozmirel" ]; then
    tests/docs/install.sh "$top/build/docs/root" "$scratch" "${pages[@]}" || fail "the install blocks (above)"
  else
    fail "the blocks left no build/linux in the clone for the install blocks"
  fi
else
  fail "no scratch clone in $scratch"
fi

if [ $failures -eq 0 ]; then
  echo "docs: the pages' blocks, links and figures, the manual pages and the notices hold"
  rm -rf "$top/build/docs"
else
  echo "docs: $failures failures"
fi
[ $failures -eq 0 ]
