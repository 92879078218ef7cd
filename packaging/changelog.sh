#!/bin/sh
# changelog.sh FORMAT CHANGELOG.md: writes the user's changelog in one package's form to
# standard output. FORMAT: deb (debian/changelog), rpm (the body of %changelog), metainfo
# (AppStream's <releases>, the newest of type @ozm_release_type@), version or date (the newest
# entry's, as written: 1.3beta, 2027-01-02). CHANGELOG.md holds, newest first, entries headed
# "## VERSION, YYYY-MM-DD", each with a paragraph and then items ("- " lines, continued by
# lines indented two spaces); the packages take the items. Package versions sort a suffix
# before its release: 1.3beta becomes 1.3~beta. SPDX-License-Identifier: MIT
set -eu
[ $# -eq 2 ] || { echo "usage: changelog.sh deb|rpm|metainfo|version|date CHANGELOG.md" >&2; exit 2; }
LC_ALL=C TZ=UTC
export LC_ALL TZ
exec awk -v format="$1" -v maintainer='Ozmirel project <ozmirel@example.org>' '
  function fail(why) { print "changelog.sh: " FILENAME ": " why > "/dev/stderr"; failed = 1; exit 1 }
  function run(command,   out) { out = ""; command | getline out; close(command); return out }
  function day(format_) {
    if (date !~ /^[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]$/) fail("\"" date "\" is no YYYY-MM-DD date")
    return run("date -u -d " date " +\"" format_ "\"")
  }
  function wrapped(text, width, first, rest,   words, n, i, line, out) {
    n = split(text, words, / +/); line = first
    for (i = 1; i <= n; i++) {
      if (line != first && line != rest && length(line) + 1 + length(words[i]) > width) { out = out line "\n"; line = rest }
      line = line ((line == first || line == rest) ? "" : " ") words[i]
    }
    return out line "\n"
  }
  function xml(text) { gsub(/&/, "\\&amp;", text); gsub(/</, "\\&lt;", text); gsub(/>/, "\\&gt;", text); return text }
  function item_done() {
    if (item == "") return
    gsub(/`/, "", item)
    if (format == "deb") printf "%s", wrapped(item, 76, "  * ", "    ")
    else if (format == "rpm") printf "%s", wrapped(item, 76, "- ", "  ")
    else if (format == "metainfo") printf "          <li>%s</li>\n", xml(item)
    item = ""; items++
  }
  function entry_done() {
    item_done()
    if (!entries) return
    if (!items) fail("the entry of " version " has no items")
    if (format == "deb") printf "\n -- %s  %s\n", maintainer, day("%a, %d %b %Y %H:%M:%S +0000")
    else if (format == "metainfo") print "        </ul>\n      </description>\n    </release>"
  }
  /^## / {
    entry_done()
    if (!match($0, /^## [^ ,]+, /)) fail("a heading is not \"## VERSION, YYYY-MM-DD\": " $0)
    version = substr($0, 4, RLENGTH - 5); date = substr($0, RLENGTH + 1)
    package = version; sub(/^[0-9.]+/, "&~", package); sub(/~$/, "", package)
    entries++; items = 0
    if (format == "version") { print version; exit }
    if (format == "date") { day("%F"); print date; exit }
    if (format == "deb") printf "%sozmirel (%s) unstable; urgency=medium\n\n", (entries > 1 ? "\n" : ""), package
    else if (format == "rpm") printf "%s* %s %s - %s-1\n", (entries > 1 ? "\n" : ""), day("%a %b %d %Y"), maintainer, package
    else if (format == "metainfo") {
      if (entries == 1) print "  <releases>"
      printf "    <release version=\"%s\" date=\"%s\" type=\"%s\">\n      <description>\n        <ul>\n", package, date,
        (entries == 1 ? "@ozm_release_type@" : "stable")
    }
    next
  }
  !entries { next }
  /^- / { item_done(); item = substr($0, 3); next }
  /^  [^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
  { item_done() }
  END {
    if (failed) exit 1
    if (!entries) fail("no \"## VERSION, YYYY-MM-DD\" entry")
    if (format == "version" || format == "date") exit
    entry_done()
    if (format == "metainfo") print "  </releases>"
  }
' "$2"
