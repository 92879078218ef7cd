#!/usr/bin/env bash
# Installs what is missing, builds both programs and runs every test of both:
# Linux natively, Windows under Wine. Ends with one line per stage, passed or failed; the last
# line names what failed. Exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

# OZM_JOBS caps the parallel jobs (the package checks take it too); all cores unless told.
jobs=${OZM_JOBS:-$(nproc 2>/dev/null || echo 2)}
export OZM_JOBS=$jobs
summary=()
failed=()

# stage NAME COMMAND...: runs one step of the run and notes in the summary whether it passed.
# Returns the command's status, so a later stage can depend on it with &&.
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  if "$@"; then
    summary+=("passed  $name ($((SECONDS - start)) s)")
  else
    summary+=("FAILED  $name ($((SECONDS - start)) s)")
    failed+=("$name")
    return 1
  fi
}
# skipped NAME BECAUSE: a stage that cannot run; it counts as failed.
skipped() {
  summary+=("FAILED  $1 (not run: $2)")
  failed+=("$1")
}
build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"; }
# suite PRESET [CTEST_ARGS...]: builds it, then runs its tests.
suite() {
  local preset=$1
  shift
  if stage "build: $preset" build "$preset"; then
    stage "tests: $preset" ctest --preset "$preset" -j "$jobs" "$@"
  else
    skipped "tests: $preset" "build: $preset failed"
  fi
}

if stage "bootstrap" ./scripts/bootstrap.sh; then
  # The package checks (label package) run on their own, after both programs' tests.
  QT_QPA_PLATFORM=offscreen suite linux -LE package
  suite windows
  stage "tests: windows-wow64" ctest --preset windows-wow64 -j "$jobs"  # again in a 64-bit prefix (WoW64)
  # The README's pasted commands in a scratch clone, the manual pages, the licence notices.
  stage "documents" tests/docs/check.sh
  # The four packages built twice from clean copies and compared, checked, installed and
  # started; then the same for the Linux ones after a build/linux under other flags.
  stage "packages" ctest --preset linux -L package
  # AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer over the Linux suite, then
  # each fuzz target for a bounded time from its committed seeds (clang, libFuzzer).
  suite linux-asan
  suite linux-fuzz
  cat build/linux-fuzz/tests/fuzz/run/*/summary 2>/dev/null
  # The Linux program built by clang as well, warnings as errors, with its unit tests.
  suite linux-clang
  # Both programs built and tested again on Debian 13, in a root of its own (build/debian13).
  stage "debian 13" tests/debian13/stage.sh
fi

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -eq 0 ]; then
  echo "test.sh: all ${#summary[@]} stages passed"
else
  echo "test.sh: FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')"
  exit 1
fi
