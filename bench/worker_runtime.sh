#!/usr/bin/env bash
# Times the clean-out worker's start with libstdc++ and libgcc built in and without them
# (OZM_WORKER_STATIC_RUNTIME): the median of many runs from exec to its exit at the end of an
# empty input, which is the start a stand-by worker pays before it can answer. The shared one
# is built in build/worker-shared from these sources. Run by hand, not by the tests.
# usage: bench/worker_runtime.sh [runs]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
runs=${1:-500}
static=build/linux/ozmirel-worker
[ -x "$static" ] || { echo "worker_runtime.sh: build the linux preset first" >&2; exit 1; }
cmake -S . -B build/worker-shared -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
      -DOZM_BENCH=OFF -DOZM_WORKER_STATIC_RUNTIME=OFF >/dev/null
cmake --build build/worker-shared --target ozmirel-worker >/dev/null
python3 - "$runs" "$static" build/worker-shared/ozmirel-worker <<'PY'
import statistics, subprocess, sys, time
runs, workers = int(sys.argv[1]), {"built in": sys.argv[2], "shared": sys.argv[3]}
times = {name: [] for name in workers}
for _ in range(runs):  # interleaved, so that the machine's drift falls on both alike
    for name, path in workers.items():
        t0 = time.perf_counter()
        subprocess.run([path], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        times[name].append((time.perf_counter() - t0) * 1000)
for name, t in times.items():
    q = statistics.quantiles(t, n=4)
    print(f"| {name} | {statistics.median(t):.2f} | {q[0]:.2f} | {q[2]:.2f} |")
PY
