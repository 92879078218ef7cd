#!/usr/bin/env bash
# Installs whatever the builds and tests need and is not there yet. Quick when all is present.
# Works as root (CI) and through sudo for a person at a desktop.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core python3
  libxcb1-dev fonts-dejavu-extra
  clang libclang-rt-14-dev
  dpkg-dev appstream desktop-file-utils zip unzip file
)
i386_packages=(wine32:i386)
other_packages=(wine)

missing=()
for p in "${packages[@]}" "${other_packages[@]}" "${i386_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "bootstrap: missing packages (${missing[*]}) and no root or sudo to install them" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}" >&2
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
