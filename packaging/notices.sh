#!/bin/sh
# The notices of the compiler runtime built into the binaries, taken from the Debian copyright
# files of the packages that hold the very libraries the compiler links, so that the terms are
# whole and follow the toolchain.
#   notices.sh windows CXX OUT         THIRD-PARTY-NOTICES.txt of the static Windows program (CRLF)
#   notices.sh linux CXX COPYRIGHT OUT [shared]
#                                      the .deb's copyright: COPYRIGHT and the worker's runtime
#                                      (shared: the worker links the system's)
# SPDX-License-Identifier: MIT
set -eu

die() { echo "notices.sh: $*" >&2; exit 1; }

# package LIBRARY: the Debian package holding the file CXX links for LIBRARY.
package() {
  file=$("$cxx" -print-file-name="$1")
  [ -f "$file" ] || die "$cxx has no $1"
  owner=$(dpkg-query -S "$(readlink -f "$file")" 2>/dev/null | head -n 1 | cut -d: -f1) ||
    true
  [ -n "$owner" ] || die "no Debian package holds $(readlink -f "$file")"
  echo "$owner"
}
copyright() {
  [ -f "/usr/share/doc/$1/copyright" ] || die "$1 has no /usr/share/doc/$1/copyright"
  echo "/usr/share/doc/$1/copyright"
}
version() { dpkg-query -W -f '${Version}' "$1"; }

# gcc_terms FILE: GCC's statement of its licence and the runtime libraries under the exception
# (from "GCC is Copyright" to the next library's terms), then the GCC Runtime Library Exception
# itself, from its title to its last paragraph ("... requirements of the license of GCC.").
gcc_terms() {
  awk '
    /^GCC is Copyright/ { on = 1 }
    on && /^The libbacktrace library/ { on = 0; statement = 1 }
    /^GCC RUNTIME LIBRARY EXCEPTION$/ { exc = 1; if (!statement) exit 3; print "" }
    on || exc { print }
    exc && /requirements of the license of GCC\.$/ { done = 1; exit }
    END { if (!done) exit 3 }
  ' "$1" || die "$1 does not hold GCC's terms and the whole runtime library exception"
}

# runtime_paragraphs FILE: the paragraphs of a machine-readable copyright file that cover what
# a program links of the mingw-w64 runtime (the start-up code and C runtime, winpthreads), with
# the stand-alone licence paragraphs they name.
runtime_paragraphs() {
  awk '
    function flush() {
      if (para == "") return
      n++; text[n] = para; kind[n] = is_files ? "files" : (lic != "" ? "license" : "other")
      name[n] = lic; pick[n] = is_files && wanted
      if (pick[n]) { m = split(lic, w, / (and|or) /); for (i = 1; i <= m; i++) used[w[i]] = 1 }
      para = ""; is_files = 0; wanted = 0; lic = ""; in_files = 0
    }
    /^$/ { flush(); next }
    {
      para = para $0 "\n"
      if (/^Files:/) { is_files = 1; in_files = 1; sub(/^Files:[ \t]*/, "") }
      else if (/^[A-Za-z-]+:/) in_files = 0
      if (in_files) {
        m = split($0, f, /[ \t]+/)
        for (i = 1; i <= m; i++)
          if (f[i] == "*" || f[i] ~ /^mingw-w64-crt\// ||
              (f[i] ~ /^mingw-w64-libraries\/winpthreads\// && f[i] !~ /tests_pthread/)) wanted = 1
      }
      if (/^License:/) { lic = $0; sub(/^License:[ \t]*/, "", lic) }
    }
    END {
      flush()
      for (i = 1; i <= n; i++)
        if (pick[i] || (kind[i] == "license" && (name[i] in used))) { printf "%s\n", text[i]; shown++ }
      if (!shown) exit 3
    }
  ' "$1" || die "$1 names no part of the mingw-w64 runtime"
}

# indented: text as the body of a copyright file's field (each line after one space, "." for
# an empty line).
indented() { sed -e 's/^$/./' -e 's/^/ /'; }

[ $# -ge 3 ] || die "usage: notices.sh windows CXX OUT | linux CXX COPYRIGHT OUT"
what=$1 cxx=$2
case $what in
windows)
  out=$3
  gcc_pkg=$(package libstdc++.a)
  crt_pkg=$(package libmingwex.a)
  [ "$(package libwinpthread.a)" = "$crt_pkg" ] || die "winpthreads is not in $crt_pkg"
  gpl=/usr/share/common-licenses/GPL-3
  [ -f "$gpl" ] || die "no $gpl"
  {
    cat <<EOF
Third-party software in ozmirel.exe
===================================

ozmirel.exe is one statically linked program. Besides Ozmirel's own code (MIT licence, see
LICENSE.txt) it carries parts of the runtime of the compiler that built it, GCC with
mingw-w64 for 32-bit Windows:

- the mingw-w64 runtime (start-up code, libmingw32, libmingwex, libmsvcrt) and winpthreads,
  from the Debian package $crt_pkg $(version "$crt_pkg");
- libgcc and libstdc++, from the Debian packages $(package libgcc.a) $(version "$(package libgcc.a)")
  and $gcc_pkg $(version "$gcc_pkg").

Their terms follow as those packages state them in their copyright files, word for word.


1. The mingw-w64 runtime and winpthreads
----------------------------------------

From $(copyright "$crt_pkg"):

EOF
    runtime_paragraphs "$(copyright "$crt_pkg")"
    cat <<EOF

2. libgcc and libstdc++, with the GCC Runtime Library Exception
---------------------------------------------------------------

From $(copyright "$gcc_pkg"):

EOF
    gcc_terms "$(copyright "$gcc_pkg")"
    cat <<EOF


3. The GNU General Public License, version 3
--------------------------------------------

The licence the exception above adds its permission to; on Debian it is $gpl,
and this is that file:

EOF
    cat "$gpl"
  } | sed 's/$/\r/; 1s/^/\xEF\xBB\xBF/' >"$out.tmp"  # Windows line ends and a byte-order mark, for Notepad before Windows 10
  ;;
linux)
  [ $# -eq 4 ] || [ $# -eq 5 ] || die "usage: notices.sh linux CXX COPYRIGHT OUT [shared]"
  own=$3 out=$4
  gcc_pkg=$(package libstdc++.a)
  gcc_c=$(copyright "$gcc_pkg")
  {
    cat "$own"
    # A worker linked with the system's libstdc++ and libgcc carries only GCC's start-up files.
    if [ "${5:-}" = shared ]; then
      cat <<EOF

Files: usr/bin/ozmirel usr/libexec/ozmirel/ozmirel-worker
Copyright: 2026 The Ozmirel developers
           Free Software Foundation, Inc.
License: MIT and GPL-3+ with GCC-Runtime-Library-3.1 exception
Comment: Both programs carry GCC's start-up files (crtbegin and crtend), which are under
 the terms that follow, as $gcc_c states them.

License: GPL-3+ with GCC-Runtime-Library-3.1 exception
EOF
    else
      cat <<EOF

Files: usr/libexec/ozmirel/ozmirel-worker
Copyright: 2026 The Ozmirel developers
           Free Software Foundation, Inc.
License: MIT and GPL-3+ with GCC-Runtime-Library-3.1 exception
Comment: The clean-out worker is linked with libgcc and libstdc++ built in (from the Debian
 packages $(package libgcc_eh.a) $(version "$(package libgcc_eh.a)") and $gcc_pkg $(version "$gcc_pkg")), so that it
 starts without loading them. Their terms follow as $gcc_c
 states them. Both programs also carry GCC's start-up files (crtbegin and crtend), which
 are under the same terms.

License: GPL-3+ with GCC-Runtime-Library-3.1 exception
EOF
    fi
    gcc_terms "$gcc_c" | indented
  } >"$out.tmp"
  ;;
*) die "no such notice: $what" ;;
esac
mv "$out.tmp" "$out"
