#!/usr/bin/env bash
# stage.sh: the cgroup and worker tests, and clean-outs of the block probe in memory groups of
# its own, on a real Debian kernel booted under qemu with the memory controller on cgroup v2
# only, as every current desktop has it (these machines have it on v1).
#   stage.sh             all of that; exits non-zero where any of it fails, where a cgroup v2
#                        case was skipped, or where the guest cannot be made or booted
#   stage.sh run CMD...  CMD in the guest instead (e.g. a test binary with --gtest_repeat), in
#                        the folder of the Linux tests, its output here and its status ours
# Needs build/linux (OZM_CGROUP2_BUILD) built. The guest is a root made with mmdebstrap from
# the archive this machine uses, holding the archive's kernel (its initrd made by
# initramfs-tools) and systemd, put into an ext4 image; it is kept in build/cgroup2
# (OZM_CGROUP2_DIR) and made again where it is unfinished, made by another recipe or from
# another archive, or a week old. The guest boots with TCG (2 vCPUs, 3 GiB, no network) on a
# throw-away overlay of that image (-snapshot); the build's tests are shared with it over 9p,
# and a one-shot unit copies them onto its own disk (the cache cases need a real page cache),
# runs them, writes its log and status to the share and powers off. The host waits for it
# with a bound (OZM_CGROUP2_TIMEOUT seconds). Needs root (mmdebstrap, the root's owners).
set -uo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
dir=${OZM_CGROUP2_DIR:-$src/build/cgroup2}
build=$(cd "${OZM_CGROUP2_BUILD:-$src/build/linux}" 2>/dev/null && pwd)
bound=${OZM_CGROUP2_TIMEOUT:-600}
say() { echo "cgroup v2: $*"; }
die() { echo "cgroup v2: FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "the guest's root needs root to be made (mmdebstrap, its files' owners); run ./test.sh as root"
for tool in mmdebstrap mke2fs qemu-system-x86_64 setpriv timeout flock; do
  command -v "$tool" >/dev/null || die "no guest can be made or booted: $tool is not installed (scripts/bootstrap.sh)"
done
tests=$build/tests/platform/linux
[ -n "$build" ] && [ -f "$tests/CTestTestfile.cmake" ] && [ -x "$tests/cgroup_tests" ] ||
  die "no Linux build with its cgroup tests in ${OZM_CGROUP2_BUILD:-$src/build/linux}: build the linux preset first"
mkdir -p "$dir" || die "cannot make $dir"
exec 8>"$dir/lock"
flock 8

# The machine's own archive and release, by apt's own lists; Debian's where apt names none.
archive=$(apt-get indextargets --format '$(SITE)' 'Created-By: Packages' 'Label: Debian' 2>/dev/null | sort -u | head -n 1)
archive=${archive:-http://deb.debian.org/debian}
suite=$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")
suite=${suite:-bookworm}

# What the guest's root holds besides minbase: the kernel, systemd to boot it, cmake for ctest.
packages=linux-image-amd64,systemd-sysv,udev,kmod,cmake
# The one-shot unit: the share mounted, its script run, its status written, the guest off.
unit='[Unit]
Description=The tests of the share, then power off
After=local-fs.target systemd-udev-settle.service
Wants=systemd-udev-settle.service
[Service]
Type=oneshot
StandardOutput=journal+console
ExecStart=/usr/local/sbin/ozm-run
[Install]
WantedBy=multi-user.target'
run='#!/bin/sh
mkdir -p /mnt/share
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=524288 share /mnt/share; then
  bash /mnt/share/guest.sh >/mnt/share/log 2>&1
  echo $? >/mnt/share/status
  sync
  umount /mnt/share
else
  echo "cgroup v2 guest: the share could not be mounted" >/dev/console
fi
poweroff -f'
key=$(printf '%s\n' "$archive" "$suite" "$packages" "$unit" "$run" | sha256sum | cut -c1-16)

fresh=
if [ ! -f "$dir/image.key" ] || [ "$(cat "$dir/image.key")" != "$key" ] ||
   [ -n "$(find "$dir/image.key" -mmin +10080)" ] || [ ! -s "$dir/root.img" ]; then
  [ -e "$dir/root.img" ] && say "the guest's image is unfinished, stale or made by another recipe: made again"
  rm -rf --one-file-system "$dir/root" "$dir/root.img" "$dir/vmlinuz" "$dir/initrd.img" "$dir/image.key"
  say "making the guest's root from $archive ($suite)"
  start=$SECONDS
  # mmdebstrap mounts inside the root while it works: in a namespace of its own, so nothing is
  # left mounted if it is stopped.
  if ! setpriv --pdeathsig KILL unshare --mount --pid --fork --kill-child -- \
       mmdebstrap --quiet --mode=root --variant=minbase --include="$packages" \
         --customize-hook='echo ozm-guest >"$1/etc/hostname"' \
         --customize-hook='echo "/dev/vda / ext4 rw,noatime 0 1" >"$1/etc/fstab"' \
         --customize-hook="printf '%s\n' '$unit' >\"\$1/etc/systemd/system/ozm-run.service\"" \
         --customize-hook="printf '%s\n' '$run' >\"\$1/usr/local/sbin/ozm-run\" && chmod 755 \"\$1/usr/local/sbin/ozm-run\"" \
         --customize-hook='mkdir -p "$1/etc/systemd/system/multi-user.target.wants" && ln -s /etc/systemd/system/ozm-run.service "$1/etc/systemd/system/multi-user.target.wants/ozm-run.service"' \
         --customize-hook='rm -rf "$1"/var/cache/apt/* "$1"/var/lib/apt/lists/* "$1"/usr/share/doc "$1"/usr/share/man' \
         "$suite" "$dir/root" "deb $archive $suite main" >"$dir/mmdebstrap.log" 2>&1; then
    sed 's/^/  /' "$dir/mmdebstrap.log" | tail -n 15 >&2
    rm -rf --one-file-system "$dir/root"
    die "no root could be made: mmdebstrap failed (no network to $archive?)"
  fi
  cp -L "$dir/root/vmlinuz" "$dir/vmlinuz" && cp -L "$dir/root/initrd.img" "$dir/initrd.img" ||
    die "the root holds no kernel and initrd (linux-image-amd64, initramfs-tools)"
  # Room for the tests' files and their cache file beside the root; the image is sparse.
  size=$(( $(du -sm --apparent-size "$dir/root" | cut -f1) + 1536 ))
  mke2fs -q -t ext4 -L ozm-guest -d "$dir/root" "$dir/root.img" "${size}M" >"$dir/mke2fs.log" 2>&1 ||
    { cat "$dir/mke2fs.log" >&2; die "mke2fs could not make the guest's image"; }
  # The image holds it all now.
  rm -rf --one-file-system "$dir/root"
  echo "$key" >"$dir/image.key"
  fresh=1
  say "the guest's image made in $((SECONDS - start)) s ($(du -sh "$dir/root.img" | cut -f1) on disk)"
fi

# The share: the build's Linux tests, the programs they name by their full paths, and the
# guest's script. Linked rather than copied where the file system allows.
share=$dir/share
rm -rf --one-file-system "$share"
mkdir -p "$share/tree" || die "cannot make $share"
put() { cp -l --parents "$@" "$share/tree" 2>/dev/null || cp -p --parents --remove-destination "$@" "$share/tree"; }
put $(find "$tests" -path '*/CMakeFiles' -prune -o -type f -print) || die "cannot share $tests"
for named in $(find "$tests" -path '*/CMakeFiles' -prune -o -type f -perm -u+x -print |
               xargs -r grep -aoh "$build/[A-Za-z0-9_./-]*" | sort -u); do
  [ -f "$named" ] && put "$named"
done
if [ "${1:-}" = run ]; then
  shift
  printf '%q ' "$@" >"$share/command"
fi
cat >"$share/guest.sh" <<GUEST
set -u
tests='$tests'
GUEST
cat >>"$share/guest.sh" <<'GUEST'
echo "guest: $(uname -r), $(nproc) CPUs, $(( $(sed -n 's/^MemTotal: *\([0-9]*\).*/\1/p' /proc/meminfo) / 1024 )) MiB"
# Only cgroup v2, with its memory controller: else the cases below prove nothing.
[ "$(stat -fc %T /sys/fs/cgroup)" = cgroup2fs ] || { echo "guest: /sys/fs/cgroup is not cgroup v2"; exit 1; }
grep -qw memory /sys/fs/cgroup/cgroup.controllers || { echo "guest: no memory controller on cgroup v2"; exit 1; }
! grep -q ' - cgroup ' /proc/self/mountinfo || { echo "guest: a cgroup v1 hierarchy is mounted"; exit 1; }
# Onto the guest's own disk: the share has no page cache.
cp -a /mnt/share/tree/. / || exit 1
cd "$tests" || exit 1
if [ -f /mnt/share/command ]; then
  eval "$(cat /mnt/share/command)"
  exit
fi

status=0
echo "== ctest (the Linux tests of $tests, but the desktop's)"
ctest -LE desktop -j 2 --timeout 300 --output-on-failure >/tmp/ctest.log 2>&1 || status=1
# What passed only counted; the rest in full.
grep -vE '^ +Start +[0-9]+: | Passed +[0-9.]+ sec$' /tmp/ctest.log
cp /tmp/ctest.log /mnt/share/ctest.log
# v2's own cases must have run here: a skip is a failure of this stage.
ran=$(grep -c 'Test *#[0-9]*: CgroupV2Clean\.' /tmp/ctest.log)
skips=$(grep 'Test *#[0-9]*: CgroupV2Clean\..*Skipped' /tmp/ctest.log)
if [ "$ran" -eq 0 ] || [ -n "$skips" ]; then
  echo "guest: FAILED: the cgroup v2 cases did not all run (ran $ran)${skips:+; skipped:}"
  [ -n "$skips" ] && echo "$skips"
  status=1
else
  echo "guest: the $ran CgroupV2Clean cases ran, none skipped"
fi

# Clean-outs of the block probe, black-box, in groups made here, each beside a neighbour that
# holds memory the kernel cannot drop (tmpfs) or cache it can. Each row: the group's files (a
# parent's, where so marked), the neighbour, then the asks and their answers; "hold:" keeps the
# block until the next ask.
probe=$(grep -aoh '/[A-Za-z0-9_./-]*/block_probe' "$tests/cgroup_tests" | head -n 1)
top=/sys/fs/cgroup/ozm-stage
mkdir -p $top && echo +memory >/sys/fs/cgroup/cgroup.subtree_control && echo +memory >$top/cgroup.subtree_control
MiB=1048576
cases=(
  "memory.max=512M|shm 100|200M + 400M -"
  "memory.high=512M|shm 100|200M + 400M -"
  "parent:memory.high=512M|shm 100|200M + 400M -"
  "memory.high=512M|cache 345|240M + 100M +"
  "memory.max=512M|cache 345|240M + 300M +"
  "memory.max=512M memory.swap.max=0|shm 250|100M + 300M -"
  "memory.max=512M memory.oom.group=1|shm 100|hold:300M - 4096 +"
  "parent:memory.oom.group=1 memory.max=512M|shm 100|hold:300M - 4096 +"
)
dd if=/dev/urandom of=/var/tmp/cache.bin bs=1M count=345 status=none
n=0
for row in "${cases[@]}"; do
  n=$((n + 1))
  IFS='|' read -r files neighbour asks <<<"$row"
  parent=$top/case$n group=$top/case$n/g
  mkdir -p $group && echo +memory >$parent/cgroup.subtree_control
  for f in $files; do
    at=$group
    case $f in parent:*) at=$parent f=${f#parent:} ;; esac
    echo "${f#*=}" >"$at/${f%%=*}" || { echo "guest: cannot write $f in $at"; status=1; }
  done
  read -r what mib <<<"$neighbour"
  sync && echo 3 >/proc/sys/vm/drop_caches  # so that the cache is charged to this group
  if [ "$what" = shm ]; then
    sh -c "echo \$\$ >$group/cgroup.procs && head -c $((mib * MiB)) /dev/zero >/dev/shm/neighbour$n"
  else
    sh -c "echo \$\$ >$group/cgroup.procs && cat /var/tmp/cache.bin >/dev/null"
  fi
  input= expect=
  read -ra a <<<"$asks"
  for ((i = 0; i < ${#a[@]}; i += 2)); do
    ask=${a[i]} hold=
    [ "${ask#hold:}" != "$ask" ] && hold="hold " ask=${ask#hold:}
    size=${ask%M}
    [ "$size" != "$ask" ] && size=$((size * MiB))
    input+="$hold$size"$'\n' expect+="$size"$'\t'"${a[i + 1]}"$'\n'
  done
  got=$(sh -c "echo \$\$ >$group/cgroup.procs && exec $probe" <<<"${input%$'\n'}")
  kills=$(sed -n 's/^oom_kill //p' $group/memory.events)
  line="case $n: $files beside $what $mib MiB: $(tr '\t\n' ' ;' <<<"$got")oom kills $kills"
  if [ "$got"$'\n' = "$expect" ] && [ "$kills" = 0 ]; then
    echo "passed  $line"
  else
    echo "FAILED  $line (wanted $(tr '\t\n' ' ;' <<<"$expect"))"
    status=1
  fi
  rm -f /dev/shm/neighbour$n
  rmdir $group $parent
done
rmdir $top
exit $status
GUEST

say "booting $suite's kernel under qemu (TCG, 2 vCPUs, 3 GiB)"
start=$SECONDS
qemu_pid=
trap '[ -n "$qemu_pid" ] && kill -KILL $qemu_pid 2>/dev/null' EXIT
trap 'exit 143' TERM INT HUP
# TCG: the KVM device of these hosts is a paravirtual kind on which a guest does not boot.
setpriv --pdeathsig KILL timeout -k 5 "$bound" setpriv --pdeathsig KILL \
  qemu-system-x86_64 -accel tcg,thread=multi -machine q35 -cpu max -smp 2 -m 3G \
    -nic none -snapshot -display none -no-reboot -serial "file:$dir/console.log" \
    -kernel "$dir/vmlinuz" -initrd "$dir/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 panic=-1 quiet systemd.unified_cgroup_hierarchy=1 cgroup_no_v1=all systemd.show_status=0" \
    -drive "file=$dir/root.img,format=raw,if=virtio" \
    -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" &
qemu_pid=$!
wait $qemu_pid
qemu_status=$?
qemu_pid=
took=$((SECONDS - start))
[ -f "$share/log" ] && cat "$share/log"
if [ ! -f "$share/status" ]; then
  tail -n 30 "$dir/console.log" | sed 's/^/  console: /' >&2
  [ $qemu_status -eq 124 ] && die "the guest gave no answer within $bound s"
  die "the guest ended (qemu status $qemu_status) without its tests' status"
fi
status=$(cat "$share/status")
[ -n "$fresh" ] && say "(the guest's image was made afresh for this run)"
say "guest booted, tested and off in $took s; its status $status"
# The share's copy of the build is not kept.
rm -rf --one-file-system "$share/tree"
[ "$status" = 0 ]
