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
# Every process the run starts carries this mark in its environment, so that what outlives the
# run can be named at its end.
export OZM_TEST_RUN="test.sh.$$.$(date +%s%N)"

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

# end_wine: the Wine sessions of the run's prefixes (the shared ones and the tests' own) let end,
# each within a bound, else ended; false where one had to be ended.
end_wine() {
  local system status=0
  for system in $(find build -name system.reg -path '*wineprefix*' 2>/dev/null); do
    OZMIREL_WINEARCH=win32 OZMIREL_WINEPREFIX=$(dirname "$system") scripts/wine-run.sh --end || status=1
  done
  return $status
}
# left_behind: the run's processes still there, as "pid: command line"; the scan itself, and what
# it starts, carry no mark.
left_behind() {
  env -u OZM_TEST_RUN bash -c '
    for environ in $(grep -lsxzF "OZM_TEST_RUN=$1" /proc/[0-9]*/environ); do
      pid=${environ#/proc/} pid=${pid%/environ}
      line=$(tr "\0" " " <"/proc/$pid/cmdline" 2>/dev/null) && [ -n "$line" ] && echo "$pid: $line"
    done' _ "$OZM_TEST_RUN"
}
# nothing_left: no process of the run outlives it. Those that are on their way out get a few
# seconds; what is left then is named, then ended (TERM, and KILL for what ignores that).
nothing_left() {
  local left
  for _ in $(seq 50); do
    left=$(left_behind)
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  echo "test.sh: processes of this run left running:"
  sed 's/^/  /' <<<"$left"
  kill -TERM $(cut -d: -f1 <<<"$left") 2>/dev/null
  sleep 2
  left=$(left_behind)
  [ -n "$left" ] && kill -KILL $(cut -d: -f1 <<<"$left") 2>/dev/null
  return 1
}

# What a full run leaves in build/ at most, its builds, Wine prefixes and roots together; what
# is there already counts towards it.
need_gb=12
have_kb=$(df -Pk . | awk 'NR == 2 {print $4}')
built_kb=$(du -sk build 2>/dev/null | cut -f1)
want_kb=$(( need_gb * 1024 * 1024 - ${built_kb:-0} ))
echo "test.sh: a full run needs up to $need_gb GB of disk in $PWD/build ($(( (${built_kb:-0} + 1048575) / 1048576 )) GB there now)"
if [ -n "$have_kb" ] && [ "$want_kb" -gt "$have_kb" ]; then
  echo "test.sh: FAILED: $(( want_kb / 1048576 + 1 )) GB more free disk are needed here, $(( have_kb / 1048576 )) GB are free" >&2
  exit 1
fi

if stage "bootstrap" ./scripts/bootstrap.sh; then
  # The package checks (label package) run on their own, after both programs' tests.
  QT_QPA_PLATFORM=offscreen suite linux -LE package
  # The cgroup and worker tests again on a real kernel with cgroup v2 only, under qemu.
  stage "cgroup v2" tests/cgroup2/stage.sh
  suite windows
  stage "tests: windows-wow64" ctest --preset windows-wow64 -j "$jobs"  # again in a 64-bit prefix (WoW64)
  stage "wine sessions ended" end_wine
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
stage "nothing left running" nothing_left

echo
echo "== summary"
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -eq 0 ]; then
  echo "test.sh: all ${#summary[@]} stages passed"
else
  echo "test.sh: FAILED: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')"
  exit 1
fi
