// One RefreshMemoryInfo with the real snapshot and separator, against a bare read of
// /proc/meminfo in the same program, and the pieces in between.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include "core/refresh.h"
#include "platform/linux/meminfo.h"
#include "platform/linux/numbers.h"
#include "tests/support/fakes.h"

namespace {

// Open and close sit inside the timed loop with the read, so each iteration pays for all three
// calls, and nothing is parsed.
void BM_BareProcMeminfoRead(benchmark::State& state) {
    char buf[8192];
    for (auto _ : state) {
        const int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
        ssize_t n = read(fd, buf, sizeof buf);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        close(fd);
    }
}

void BM_MeminfoSnapshot(benchmark::State& state) {
    // Built once before the loop, so its construction stays out of the timing.
    ozm::platform::MeminfoSource source;
    ozm::MEMORYSTATUS status{};
    for (auto _ : state) {
        // Result and filled status both count as used, so the compiler cannot drop the work behind
        // them.
        benchmark::DoNotOptimize(source.GlobalMemoryStatus(status));
        benchmark::DoNotOptimize(status);
    }
}

void BM_RefreshFakeSnapshot(benchmark::State& state) {
    ozm::fake::Controls controls;
    // The figures agree: 536330240 - 201326592 leaves 335003648 used, about 62 percent.
    ozm::fake::Memory memory(62, 536330240u, 201326592u);
    ozm::fake::Numbers numbers(" ");
    for (auto _ : state) {
        ozm::RefreshMemoryInfo(controls, memory, numbers);
        // Clearing is timed here as in BM_RefreshMemoryInfo, so the gap between the two comes from
        // the real snapshot and separator.
        controls.calls.clear();
    }
}

void BM_RefreshMemoryInfo(benchmark::State& state) {
    ozm::fake::Controls controls;
    ozm::platform::MeminfoSource memory;
    ozm::platform::LocaleNumbers numbers;
    for (auto _ : state) {
        ozm::RefreshMemoryInfo(controls, memory, numbers);
        controls.calls.clear();  // the fake's record of calls would grow without end
    }
}

// One unit for all four, so their times compare directly.
BENCHMARK(BM_BareProcMeminfoRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeminfoSnapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshFakeSnapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshMemoryInfo)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
