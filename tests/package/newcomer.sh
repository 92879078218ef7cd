#!/usr/bin/env bash
# newcomer.sh: the order a new user may take. In a copy of the sources, build/linux is built
# first with another code-generation flag (CXXFLAGS=-fno-omit-frame-pointer), as a person or
# ./run.sh may have left it, perhaps under older headers; then the package check of the Linux
# packages runs there and must pass, as on a fresh tree: it builds its own copies.
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$top"
copy=$top/build/newcomer
rm -rf "$copy" && mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard | tar --null -T - --ignore-failed-read -cf - |
  tar -xmf - -C "$copy" || exit 1
cd "$copy"
CXXFLAGS=-fno-omit-frame-pointer cmake --preset linux -DBUILD_TESTING=OFF -DOZM_BENCH=OFF >/dev/null &&
  cmake --build --preset linux -j "${OZM_JOBS:-$(nproc)}" >/dev/null || { echo "newcomer: the first build failed" >&2; exit 1; }
grep -q -- '-fno-omit-frame-pointer' build/linux/CMakeCache.txt ||
  { echo "newcomer: build/linux did not take the flag" >&2; exit 1; }
if OZM_PACKAGES=linux tests/package/check.sh; then
  echo "newcomer: the package check passes after a build of build/linux with other flags"
  rm -rf "$copy"
else
  echo "newcomer: the package check fails after a build of build/linux with other flags" >&2
  exit 1
fi
