#!/usr/bin/env bash
# notices.sh windows|linux FILE BUILD: FILE, the Windows program's THIRD-PARTY-NOTICES.txt or
# the Linux packages' copyright file, quotes the copyright files of the Debian packages holding
# the runtime that BUILD's compiler links, word for word, with the GCC Runtime Library
# Exception to its last paragraph (and, for Windows, the GPL version 3 whole).
set -uo pipefail
kind=$1 file=$2 build=$3
failures=0
fail() { echo "notices: $*" >&2; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# quoted NOTICE SOURCE FIRST: each paragraph of NOTICE from the line FIRST up to the next
# numbered heading is one of SOURCE's, word for word (nothing typed in, nothing cut short).
quoted() {
  local notice=$1 source=$2 first=$3 p missing=0 body
  body=$(awk -v first="$first" '
    !on { if (index($0, first) == 1) on = 1; next }
    /^[0-9]\. / { getline underline; if (underline ~ /^---/) exit; print; print underline; next }
    { print }' "$notice")
  [ -n "$body" ] || { fail "$file quotes nothing from $source"; return; }
  while IFS= read -r -d '' p; do
    tr '\n' ' ' <"$source" | grep -qF -- "$(tr '\n' ' ' <<<"$p" | sed 's/ *$//')" ||
      { missing=$((missing + 1)); [ $missing -le 3 ] && fail "$file: not in $source: $(head -n 1 <<<"$p")"; }
  done < <(printf '%s\n' "$body" | awk '/^$/ { if (p != "") printf "%s%c", p, 0; p = ""; next } { p = p $0 "\n" } END { if (p != "") printf "%s%c", p, 0 }')
  [ $missing -eq 0 ] || fail "$file: $missing paragraphs are not in $source"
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
compiler() {  # BUILD: the C++ compiler the build folder found
  sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$1"/CMakeFiles/*/CMakeCXXCompiler.cmake 2>/dev/null | head -n 1
}

cxx=$(compiler "$build")
[ -n "$cxx" ] || { echo "notices: no compiler in $build" >&2; exit 1; }
[ -f "$file" ] || { echo "notices: no $file" >&2; exit 1; }
if [ "$kind" = windows ]; then
  notice=$scratch/$(basename "$file")  # compared without its byte-order mark and Windows line ends
  sed '1s/^\xEF\xBB\xBF//' "$file" | tr -d '\r' >"$notice"
  gcc_c=$(holder "$cxx" libstdc++.a) crt_c=$(holder "$cxx" libmingwex.a)
  pthread_c=$(holder "$cxx" libwinpthread.a)
  quoted "$notice" "$crt_c" "From $crt_c:"
  [ "$pthread_c" = "$crt_c" ] || fail "$file: winpthreads' terms are in $pthread_c, not quoted"
  grep -q '^Files: mingw-w64-libraries/winpthreads/\*$' "$notice" || fail "$file: no winpthreads terms"
  quoted "$notice" "$gcc_c" "From $gcc_c:"
  last=$(exception_end "$gcc_c")
  [ -n "$last" ] || fail "$gcc_c has no GCC Runtime Library Exception"
  tr '\n' ' ' <"$notice" | tr -s ' ' | grep -qF -- "$last" ||
    fail "$file ends the exception short of its last paragraph: $last"
  # The licence the exception is a permission of, whole: the notice ends with it.
  gpl=/usr/share/common-licenses/GPL-3
  [ "$(tail -n "$(wc -l <"$gpl")" "$notice")" = "$(cat "$gpl")" ] || fail "$file does not end with $gpl"
else
  copyright=$file
  gcc_c=$(holder "$cxx" libstdc++.a)
  [ "$(holder "$cxx" libgcc_eh.a)" = "$gcc_c" ] || [ "$(cat "$(holder "$cxx" libgcc_eh.a)")" = "$(cat "$gcc_c")" ] ||
    fail "libgcc's terms are in $(holder "$cxx" libgcc_eh.a), not quoted"
  # The runtime's licence paragraph, its field body unindented, is the toolchain file's text.
  body=$(awk '/^License: GPL-3\+ with/ && !/^Files/ { on = 1; next } on && /^[A-Za-z-]+:/ { exit } on' "$copyright" |
         sed -e 's/^ //' -e 's/^\.$//')
  [ -n "$body" ] || fail "$copyright has no licence paragraph for the worker's runtime"
  printf 'Runtime\n-------\n\n%s\n' "$body" >"$scratch/runtime"
  quoted "$scratch/runtime" "$gcc_c" "Runtime"
  tr '\n' ' ' <<<"$body" | tr -s ' ' | grep -qF -- "$(exception_end "$gcc_c")" ||
    fail "$copyright ends the exception short of its last paragraph"
  grep -qE '^Files: (.* )?usr/libexec/ozmirel/ozmirel-worker( |$)' "$copyright" || fail "$copyright does not name the worker"
fi

[ $failures -eq 0 ]
