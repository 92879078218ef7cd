#!/usr/bin/env bash
# stage.sh: the sources built and tested again on Debian 13 (trixie), in a root of its own made
# with mmdebstrap from the Debian archive this machine uses. In the root: scripts/bootstrap.sh,
# then the linux preset with its unit and desktop labels, and the windows preset with its whole
# suite under the root's Wine, in a prefix in the root's build folder, and its WoW64 label's
# tests again in a 64-bit prefix.
#   stage.sh             all of that; exits non-zero where any step fails or no root can be made
#   stage.sh run CMD...  CMD in the root, with the sources at /src (read-only) and their build
#                        folder at /src/build (the root's own)
# The root is kept in build/debian13 (OZM_DEBIAN13_DIR) and made again where it is unfinished,
# made for other package lists or another archive, or a week old. Every mount is made in a mount
# namespace of the stage's own, and every process in a PID namespace of its own: both go with
# the stage, however it ends. Needs root (as ./test.sh is run in CI); changes nothing outside
# its folder.
set -uo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
dir=${OZM_DEBIAN13_DIR:-$src/build/debian13}
root=$dir/root
suite=trixie
jobs=${OZM_JOBS:-$(nproc 2>/dev/null || echo 2)}
say() { echo "debian 13: $*"; }
die() { echo "debian 13: FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "a root of its own needs root (mounts, chroot); run ./test.sh as root"
for tool in mmdebstrap unshare setpriv chroot flock; do
  command -v "$tool" >/dev/null || die "no root can be made: $tool is not installed (scripts/bootstrap.sh)"
done
mkdir -p "$dir" || die "cannot make $dir"
exec 8>"$dir/lock"
flock 8

# The machine's own archive (and its security archive), by apt's own lists; Debian's where apt
# names none.
sites() {  # sites LABEL
  apt-get indextargets --format '$(SITE)' 'Created-By: Packages' "Label: $1" 2>/dev/null | sort -u | head -n 1
}
archive=$(sites Debian)
archive=${archive:-http://deb.debian.org/debian}
security=$(sites Debian-Security)
sources=("deb $archive $suite main" "deb $archive $suite-updates main")
[ -n "$security" ] && sources+=("deb $security $suite-security main")

# What the root is made for: another archive or another bootstrap's package lists ask for a new
# one, so the bootstrap is always seen installing everything from an empty root.
key=$(printf '%s\n' "${sources[@]}" "variant apt" | cat - "$src/scripts/bootstrap.sh" | sha256sum | cut -c1-16)

# No mount of ours is ever left in the host's view; one there (another process's) stops us
# before anything under the root is deleted.
mounted_under() { awk -v d="$1/" 'index($5 "/", d) == 1 {found=1} END {exit !found}' /proc/self/mountinfo; }
remove_root() {
  local r
  for r in "$root" "$root.new"; do
    [ -e "$r" ] || continue
    mounted_under "$r" && die "something is mounted under $r; not removing it"
    rm -rf --one-file-system "$r" || die "cannot remove $r"
  done
  rm -f "$dir/root.key"
}

fresh=
if [ ! -f "$dir/root.key" ] || [ "$(cat "$dir/root.key")" != "$key" ] ||
   [ -n "$(find "$dir/root.key" -mmin +10080)" ] || [ ! -x "$root/usr/bin/apt-get" ]; then
  [ -e "$root" ] && say "the root in $root is unfinished, stale or for other package lists: made again"
  remove_root
  say "making a root from $archive ($suite)"
  start=$SECONDS
  # mmdebstrap mounts inside the root while it works: in a namespace of its own, so nothing is
  # left mounted if it is stopped.
  if ! setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child -- \
       mmdebstrap --quiet --mode=root --variant=apt "$suite" "$root.new" "${sources[@]}" >"$dir/mmdebstrap.log" 2>&1; then
    sed 's/^/  /' "$dir/mmdebstrap.log" | tail -n 15 >&2
    remove_root
    die "no root could be made: mmdebstrap failed (no network to $archive?)"
  fi
  mv "$root.new" "$root" || die "cannot move the new root into place"
  mkdir -p "$root/src"
  fresh=1
  say "root made in $((SECONDS - start)) s"
fi
mkdir -p "$dir/build"

# inroot CMD...: CMD in the root, in mount and PID namespaces of its own. unshare lets TERM and
# INT by while it waits; killed, or left by this script however it ends (pdeathsig), it takes
# the namespace's first process along, and with it the kernel ends every process inside.
unshare_pid=
trap '[ -n "$unshare_pid" ] && kill -KILL $unshare_pid 2>/dev/null' EXIT
trap 'exit 143' TERM INT HUP
inroot() {
  setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child -- bash -c '
    set -eu
    root=$1 src=$2 build=$3 jobs=$4
    shift 4
    # The namespace goes with its last process and takes these along; undone here as well.
    trap "umount -R -l \"\$root/src\" \"\$root/tmp\" \"\$root/dev\" \"\$root/sys\" \"\$root/proc\" 2>/dev/null || true" EXIT
    mount --make-rprivate /
    mount -t proc proc "$root/proc"
    mount -t sysfs -o ro,nosuid,nodev,noexec sysfs "$root/sys"  # its own, read-only: no cgroup to write
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mount --bind "$src" "$root/src"
    mount -o remount,bind,ro "$root/src"
    mount --bind "$build" "$root/src/build"
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" OZM_JOBS="$jobs" CI="${CI:-}" \
      bash -c "cd /src && \"\$@\"" bash "$@"
  ' bash "$root" "$src" "$dir/build" "$jobs" "$@" &
  unshare_pid=$!
  wait $unshare_pid
  local status=$?
  unshare_pid=
  return $status
}

if [ "${1:-}" = run ]; then
  shift
  inroot "$@"
  exit
fi

steps=() failed=0
step() {  # step NAME CMD...: one step in the root, timed
  local name=$1 start=$SECONDS
  shift
  say "== $name"
  if inroot "$@"; then
    steps+=("passed  $name ($((SECONDS - start)) s)")
  else
    steps+=("FAILED  $name ($((SECONDS - start)) s)")
    failed=1
    return 1
  fi
}
# The root is kept once its bootstrap has passed: one stopped half-way is made again.
rm -f "$dir/root.key"
# The downloaded packages are not kept: the root is large enough without them.
step "bootstrap" sh -c 'scripts/bootstrap.sh && apt-get clean' && echo "$key" >"$dir/root.key"
if [ $failed -eq 0 ]; then
  # The root's versions, for the log.
  inroot sh -c 'echo "debian 13: $(. /etc/os-release; echo "$PRETTY_NAME"): $(g++ --version | head -n 1)," \
    "Qt $(dpkg-query -W -f="\${Version}" qt6-base-dev), $(i686-w64-mingw32-g++ --version | head -n 1), $(wine --version)"'
  step "build: linux" sh -c 'cmake --preset linux >/dev/null && cmake --build --preset linux -j "$OZM_JOBS"' &&
    step "tests: linux (unit, desktop)" env QT_QPA_PLATFORM=offscreen ctest --preset linux -j "$jobs" -L 'unit|desktop'
  step "build: windows" sh -c 'cmake --preset windows >/dev/null && cmake --build --preset windows -j "$OZM_JOBS"' &&
    step "tests: windows" ctest --preset windows -j "$jobs"
  # Again in a 64-bit prefix (WoW64), as on this machine.
  [ -x "$dir/build/windows/ozmirel.exe" ] && step "tests: windows-wow64" ctest --preset windows-wow64 -j "$jobs"
fi
[ -n "$fresh" ] && say "(the root was made afresh for this run)"
printf 'debian 13: %s\n' "${steps[@]}"
exit $failed
