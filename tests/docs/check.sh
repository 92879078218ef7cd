#!/usr/bin/env bash
# check.sh: the documents hold. The README's command blocks a user pastes (```sh paste) run, in
# order, in a scratch clone of these sources and each succeeds; both manual pages pass
# mandoc's lint; the licence notices built into build/windows and build/linux quote the
# copyright files of the toolchain packages that hold the runtime the compiler links, word for
# word, with the GCC Runtime Library Exception to its last paragraph.
# Run after the linux and windows presets are built (./test.sh does so). The README's install
# blocks are run by tests/package/check.sh, through tests/docs/install.sh.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
failures=0
fail() { echo "docs: $*" >&2; failures=$((failures + 1)); }

# --- The manual pages. mandoc's style notes are left out: it measures a Cyrillic line in its
# escaped form, so every Russian line of more than a few words is "longer than 80 bytes".
for page in packaging/linux/man/ozmirel.1 packaging/linux/man/ozmirel.ru.1; do
  report=$(mandoc -Tlint -Wwarning "$page" 2>&1) || fail "mandoc -Tlint finds fault with $page: $report"
done

# --- The notices built into build/windows and build/linux.
tests/docs/notices.sh windows build/windows/doc/THIRD-PARTY-NOTICES.txt build/windows || fail "the Windows notices"
tests/docs/notices.sh linux build/linux/doc/copyright build/linux || fail "the Linux copyright file"

# --- The README's pasted blocks, in a scratch clone with this tree's changes, with no display
# (./run.sh then takes its screenshot on a virtual one).
scratch=$top/build/docs/clone
blocks=$top/build/docs/blocks
rm -rf "$scratch" && mkdir -p "$(dirname "$scratch")"
if git clone -q --no-hardlinks "$top" "$scratch" 2>/dev/null &&
   git ls-files -z --cached --others --exclude-standard |
     tar --null -T - --ignore-failed-read -cf - | tar -xf - -C "$scratch"; then
  count=$(tests/docs/blocks.sh paste "$blocks") || fail "the README's pasted blocks cannot be read"
  [ "${count:-0}" -gt 0 ] || fail "the README marks no block to paste (\`\`\`sh paste)"
  for ((i = 1; i <= ${count:-0}; i++)); do
    out=$(cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY timeout 1200 bash -e -o pipefail "$blocks/$i.sh" 2>&1)
    status=$?
    # A GoogleTest filter that matches nothing runs nothing and still succeeds.
    if [ $status -ne 0 ] || grep -q 'Running 0 tests from 0 test suites' <<<"$out"; then
      fail "the README's pasted block $i failed ($status): $(head -n 1 "$blocks/$i.sh")"
      tail -n 15 <<<"$out" | sed 's/^/docs:   /' >&2
    else
      echo "docs: pasted block $i ran: $(head -n 1 "$blocks/$i.sh")"
    fi
  done
else
  fail "no scratch clone in $scratch"
fi

if [ $failures -eq 0 ]; then
  echo "docs: the manual pages, the notices and the README's pasted blocks hold"
  rm -rf "$top/build/docs"
else
  echo "docs: $failures failures"
fi
[ $failures -eq 0 ]
