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

# --- The notices.
# quoted NOTICE SOURCE FIRST: each paragraph of NOTICE from the line FIRST up to the next
# numbered heading is one of SOURCE's, word for word (nothing typed in, nothing cut short).
quoted() {
  local notice=$1 source=$2 first=$3 p missing=0 body
  body=$(awk -v first="$first" '
    !on { if (index($0, first) == 1) on = 1; next }
    /^[0-9]\. / { getline underline; if (underline ~ /^---/) exit; print; print underline; next }
    { print }' "$notice")
  [ -n "$body" ] || { fail "$notice quotes nothing from $source"; return; }
  while IFS= read -r -d '' p; do
    tr '\n' ' ' <"$source" | grep -qF -- "$(tr '\n' ' ' <<<"$p" | sed 's/ *$//')" ||
      { missing=$((missing + 1)); [ $missing -le 3 ] && fail "$notice: not in $source: $(head -n 1 <<<"$p")"; }
  done < <(printf '%s\n' "$body" | awk '/^$/ { if (p != "") printf "%s%c", p, 0; p = ""; next } { p = p $0 "\n" } END { if (p != "") printf "%s%c", p, 0 }')
  [ $missing -eq 0 ] || fail "$notice: $missing paragraphs are not in $source"
}
# exception_end SOURCE: the exception's last paragraph, as SOURCE has it (after its heading 2).
exception_end() {
  awk '/^2\. No Weakening of GCC Copyleft\.$/ { on = 1; next }
       on && /^$/ { if (p != "") { print p; exit } next }
       on { p = p (p == "" ? "" : " ") $0 }' "$1"
}
# holder CXX LIBRARY: the copyright file of the package holding what CXX links for LIBRARY.
holder() {
  local file
  file=$(readlink -f "$("$1" -print-file-name="$2")")
  echo "/usr/share/doc/$(dpkg-query -S "$file" 2>/dev/null | head -n 1 | cut -d: -f1)/copyright"
}
compiler() {  # PRESET: the C++ compiler its build folder found
  sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' build/"$1"/CMakeFiles/*/CMakeCXXCompiler.cmake 2>/dev/null | head -n 1
}

shipped=build/windows/doc/THIRD-PARTY-NOTICES.txt
notice=build/docs/THIRD-PARTY-NOTICES.lf.txt  # compared without its Windows line ends
cxx=$(compiler windows)
mkdir -p build/docs
if [ -f "$shipped" ] && [ -n "$cxx" ] && tr -d '\r' <"$shipped" >"$notice"; then
  gcc_c=$(holder "$cxx" libstdc++.a) crt_c=$(holder "$cxx" libmingwex.a)
  pthread_c=$(holder "$cxx" libwinpthread.a)
  quoted "$notice" "$crt_c" "From $crt_c:"
  [ "$pthread_c" = "$crt_c" ] || fail "$notice: winpthreads' terms are in $pthread_c, not quoted"
  grep -q '^Files: mingw-w64-libraries/winpthreads/\*$' "$notice" || fail "$notice: no winpthreads terms"
  quoted "$notice" "$gcc_c" "From $gcc_c:"
  last=$(exception_end "$gcc_c")
  [ -n "$last" ] || fail "$gcc_c has no GCC Runtime Library Exception"
  tr '\n' ' ' <"$notice" | tr -s ' ' | grep -qF -- "$last" ||
    fail "$notice ends the exception short of its last paragraph: $last"
  # The licence the exception is a permission of, whole: the notice ends with it.
  gpl=/usr/share/common-licenses/GPL-3
  [ "$(tail -n "$(wc -l <"$gpl")" "$notice")" = "$(cat "$gpl")" ] || fail "$notice does not end with $gpl"
else
  fail "no $shipped or no compiler in build/windows: build the windows preset first"
fi

copyright=build/linux/doc/copyright
cxx=$(compiler linux)
if [ -f "$copyright" ] && [ -n "$cxx" ]; then
  gcc_c=$(holder "$cxx" libstdc++.a)
  [ "$(holder "$cxx" libgcc_eh.a)" = "$gcc_c" ] || [ "$(cat "$(holder "$cxx" libgcc_eh.a)")" = "$(cat "$gcc_c")" ] ||
    fail "libgcc's terms are in $(holder "$cxx" libgcc_eh.a), not quoted"
  # The runtime's licence paragraph, its field body unindented, is the toolchain file's text.
  body=$(awk '/^License: GPL-3\+ with/ && !/^Files/ { on = 1; next } on && /^[A-Za-z-]+:/ { exit } on' "$copyright" |
         sed -e 's/^ //' -e 's/^\.$//')
  [ -n "$body" ] || fail "$copyright has no licence paragraph for the worker's runtime"
  printf 'Runtime\n-------\n\n%s\n' "$body" >"$top/build/linux/doc/copyright.runtime"
  quoted "$top/build/linux/doc/copyright.runtime" "$gcc_c" "Runtime"
  tr '\n' ' ' <<<"$body" | tr -s ' ' | grep -qF -- "$(exception_end "$gcc_c")" ||
    fail "$copyright ends the exception short of its last paragraph"
  grep -q '^Files: usr/libexec/ozmirel/ozmirel-worker$' "$copyright" || fail "$copyright does not name the worker"
  rm -f "$top/build/linux/doc/copyright.runtime"
else
  fail "no $copyright or no compiler in build/linux: build the linux preset first"
fi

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
