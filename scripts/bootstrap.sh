#!/usr/bin/env bash
# Installs whatever the builds and tests need and is not there yet. Quick when all is present.
# Works as root (CI) and through sudo for a person at a desktop.
#   scripts/bootstrap.sh           everything ./test.sh needs (both programs, tests, packages)
#   scripts/bootstrap.sh program   only what building and running the Linux program needs
set -euo pipefail

# Building and running the Linux program.
program_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-dejavu-extra
  fonts-urw-base35 qt6-wayland  # a face with MS Sans Serif's widths; Wayland sessions without X
)
# Tests, the Windows program, sanitizers and fuzzing, packages. Each group on its own lines.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  x11-utils x11-xkb-utils python3  # xkbevd counts the display's bells in the walks
  clang libclang-rt-dev  # the archive's own clang and its runtimes, whatever its version
  dpkg-dev appstream desktop-file-utils zip unzip file
  lintian rpm rpm2cpio cpio nsis git gdb  # package checks: Debian policy, RPM, installer, second build, debug symbols
  rpmlint mandoc appstream-compose  # the RPM's policy; the manual pages' markup; software centres
  openbox xfwm4 kwin-x11 kwin-style-breeze weston adwaita-qt6 dbus at-spi2-core python3-pyatspi fonts-wine  # real desktop parts
  locales libx11-dev  # locale sources for localedef in the separator tests; Xlib for the bell test
  libseccomp-dev  # filters that refuse pidfd calls, as sandboxes do, in the child-process tests
  mmdebstrap  # the Debian 13 root in which the sources are built and tested again
  qemu-system-x86 e2fsprogs  # the cgroup v2 kernel booted under qemu, its root an ext4 image
)
i386_packages=(wine32:i386)
other_packages=(wine wine64)  # wine64: the 64-bit prefix, where the program runs under WoW64

wanted=("${program_packages[@]}")
if [ "${1:-all}" != program ]; then
  wanted+=("${test_packages[@]}" "${other_packages[@]}" "${i386_packages[@]}")
fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
  echo "bootstrap: this system has no apt-get; install these packages by hand (Debian names," >&2
  echo "your system's own may differ), then run this again:" >&2
  echo "  ${missing[*]}" >&2
  exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "bootstrap: missing packages (${missing[*]}) and no root or sudo to install them" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}" >&2
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
# Another install may hold the lock for a while (a second build running this at once).
apt=(apt-get -o DPkg::Lock::Timeout=600 -qq)
"${sudo[@]}" "${apt[@]}" update
"${sudo[@]}" "${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
