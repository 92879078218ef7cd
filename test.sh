#!/usr/bin/env bash
# Installs what is missing, builds both programs and runs every test of both:
# Linux natively, Windows under Wine. Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
./scripts/bootstrap.sh || exit 1

jobs=$(nproc 2>/dev/null || echo 2)
status=0

build() {  # build PRESET: configure and build it; a failure counts and says so
  echo "== build: $1"
  if ! { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }; then
    echo "== build failed: $1"
    status=1
    return 1
  fi
}

build linux
build windows

echo "== tests: linux"
QT_QPA_PLATFORM=offscreen ctest --preset linux -j "$jobs" -LE package || status=1
echo "== tests: windows (Wine)"
ctest --preset windows -j "$jobs" || status=1
echo "== tests: windows (Wine, 64-bit prefix: WoW64)"
ctest --preset windows-wow64 -j "$jobs" || status=1

echo "== packages: .deb, RPM, zip and installer, installed and started; the .deb and zip built twice"
ctest --preset linux -L package || status=1

# The Linux suite again under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target for a bounded time from its committed seeds (clang, libFuzzer).
for preset in linux-asan linux-fuzz; do
  build "$preset" || continue
  echo "== tests: $preset"
  ctest --preset "$preset" -j "$jobs" || status=1
done
cat build/linux-fuzz/tests/fuzz/run/*/summary 2>/dev/null

exit $status
