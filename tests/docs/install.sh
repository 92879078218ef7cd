#!/usr/bin/env bash
# install.sh ROOT SOURCES PAGE...: runs the pages' install and remove blocks (```sh
# deb-install, deb-remove, deb-debug, rpm-install, rpm-remove) from the top of SOURCES (a built
# copy of these sources) as a user pastes them, with sudo, apt, dnf and gdb standing for
# themselves on a scratch system in ROOT: dpkg --root and rpm --root install into it what apt
# and dnf would, without the dependencies, and gdb reads the programs and debug files there.
# After each install the program and its worker must be where the README says; after each
# removal nothing of the package may be left. The installed files the manual pages and the
# README name must be there. The debug block must give gdb main()'s line.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
root=$(mkdir -p "$1" && cd "$1" && pwd)
sources=$(cd "$2" && pwd)
shift 2
pages=()
for page in "$@"; do pages+=("$(cd "$(dirname "$page")" && pwd)/$(basename "$page")"); done
work=$root.blocks
failures=0
fail() { echo "install: $*" >&2; failures=$((failures + 1)); }

rm -rf "$work" && mkdir -p "$work/bin"
# The stand-ins. Each refuses what it does not know, so a block that asks for more fails.
cat >"$work/bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
cat >"$work/bin/apt" <<'EOF'
#!/bin/sh
set -e
[ $# -ge 2 ] || { echo "apt: not stood in for: $*" >&2; exit 100; }
command=$1
shift
case $command in
  install) for f in "$@"; do
      case $f in ./*.deb|/*.deb) ;; *) echo "apt: $f is no file path" >&2; exit 100;; esac
      [ -f "$f" ] || { echo "E: Unsupported file $f given on commandline" >&2; exit 100; }
    done
    exec dpkg --root="$OZM_ROOT" --force-depends --log=/dev/null -i "$@" ;;
  remove) exec dpkg --root="$OZM_ROOT" --log=/dev/null -r "$@" ;;
esac
echo "apt: not stood in for: $command $*" >&2; exit 100
EOF
cat >"$work/bin/dnf" <<'EOF'
#!/bin/sh
rpm_quietly() {  # Debian's rpm warns on every install that it is not its own package manager
  out=$(rpm --root "$OZM_ROOT" "$@" 2>&1) && status=0 || status=$?
  printf '%s\n' "$out" | grep -v '^rpm: .*\(Alien\|what you are doing\)' >&2 || true
  exit $status
}
case "$1 $#" in
  "install 2") case $2 in ./*.rpm|/*.rpm) ;; *) echo "dnf: $2 is no file path" >&2; exit 1;; esac
    [ -f "$2" ] || { echo "No match for argument: $2" >&2; exit 1; }
    rpm_quietly --nodeps -i "$2" ;;
  "remove 2") rpm_quietly -e "$2" ;;
esac
echo "dnf: not stood in for: $*" >&2; exit 1
EOF
# gdb as on the scratch system: its /usr, and its debug files.
real_gdb=$(command -v gdb) || fail "no gdb"
cat >"$work/bin/gdb" <<EOF
#!/bin/bash
args=()
for a in "\$@"; do case \$a in /usr/*) args+=("\$OZM_ROOT\$a") ;; *) args+=("\$a") ;; esac; done
exec $real_gdb -nx -iex "set debug-file-directory \$OZM_ROOT/usr/lib/debug" "\${args[@]}"
EOF
chmod +x "$work/bin/"*

run_blocks() {  # TAG: each block of TAG, from the top of the sources; its output in $out
  local n i
  n=$("$top/tests/docs/blocks.sh" "$1" "$work/$1" "${pages[@]}") || { fail "the $1 blocks cannot be read"; return 1; }
  [ "$n" -gt 0 ] || { fail "no page has a \`\`\`sh $1 block"; return 1; }
  for ((i = 1; i <= n; i++)); do
    out=$(cd "$sources" && OZM_ROOT="$root" PATH="$work/bin:$PATH" bash -e -o pipefail "$work/$1/$i.sh" 2>&1) || {
      fail "the $1 block at $(cat "$work/$1/$i.where") failed: $(tr '\n' ';' <"$work/$1/$i.sh")"
      tail -n 5 <<<"$out" | sed 's/^/install:   /' >&2
      return 1
    }
    echo "install: ran the $1 block at $(cat "$work/$1/$i.where")"
  done
}
# The installed files the documents name: the manual pages' FILES and the README's "Files,
# options and exit status", each path under /usr.
named_files() {
  for page in "$top"/packaging/linux/man/ozmirel.1 "$top"/packaging/linux/man/ozmirel.ru.1; do
    awk '/^\.SH/ { files = ($0 ~ /FILES|ФАЙЛЫ/); next } files && /^\.I \/usr\// { print $2 }' "$page"
  done
  awk '/^##+ / { files = ($0 ~ /^##+ Files/); next } files' "$top/README.md" | grep -o '`/usr/[^`]*`' | tr -d '`'
}
# What the packages leave in a scratch system beyond their databases.
leftovers() { (cd "$root" && find . -mindepth 1 ! -type d | grep -v '^\./\(var/lib/\(dpkg\|rpm\)\|root/\.rpmdb\|usr/lib/sysimage\)/'); }

for kind in deb rpm; do
  rm -rf "$root" && mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" &&
    touch "$root/var/lib/dpkg/status"
  [ $kind = rpm ] && rpm --root "$root" --initdb 2>/dev/null
  if run_blocks $kind-install; then
    for f in usr/bin/ozmirel usr/libexec/ozmirel/ozmirel-worker; do
      [ -x "$root/$f" ] || fail "after the README's $kind-install block there is no /$f"
    done
    named=$(named_files | sort -u)
    [ -n "$named" ] || fail "the documents name no installed file"
    for f in $named; do
      [ -e "$root$f" ] || fail "the documents name $f, which the $kind package does not install"
    done
    answer=$("$root/usr/libexec/ozmirel/ozmirel-worker" 4096 </dev/null)
    [ "$answer" = "+" ] || fail "the worker installed by the README's $kind-install block answered '$answer'"
    if run_blocks $kind-remove; then
      left=$(leftovers)
      [ -z "$left" ] || fail "the README's $kind-remove block leaves: $(echo $left)"
    fi
    # With its debug symbols: installed, read by gdb, removed.
    if [ $kind = deb ] && run_blocks deb-debug; then
      grep -q '^Line [0-9]* of "\./ui/qt/main\.cpp"' <<<"$out" || fail "gdb found no line for main() after the deb-debug block: $out"
      left=$(leftovers)
      [ -z "$left" ] || fail "the deb-debug block leaves: $(echo $left)"
    fi
  fi
  [ $failures -eq 0 ] && echo "install: the $kind install and remove blocks ran"
done
rm -rf "$work" "$root"
[ $failures -eq 0 ]
