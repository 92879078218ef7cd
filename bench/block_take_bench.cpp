// The Windows block source's Take with 1..16 writer threads (however small their slices), and
// as shipped (0: its own choice of threads and least slice), run under Wine or on Windows.
// Google Benchmark is not built for mingw here, so this times by hand: every (size, threads)
// case is repeated, the runs interleaved in a shuffled order, and medians printed, first warm
// (back to back), then cold (a pause before each take, outside the timing).
//   block_take_bench.exe [repetitions=7] [pause seconds=3]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "platform/windows/blocks.h"

namespace {

using Case = std::pair<std::size_t, unsigned>;  // MiB, threads (0: as shipped)
constexpr std::size_t kSizes[] = {16, 64, 256, 512};
constexpr unsigned kThreads[] = {1, 2, 4, 6, 8, 12, 16, 0};

// Milliseconds of one Take, or a negative figure when the block was refused.
double TimeTake(const Case& c) {
    using Source = ozm::platform::VirtualBlockSource;
    Source source(c.second ? Source::Options{c.second, 0} : Source::Options{});
    const auto start = std::chrono::steady_clock::now();
    auto block = source.Take(c.first << 20);
    const auto end = std::chrono::steady_clock::now();
    if (!block) return -1;
    block.Release();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void Run(const char* title, int repetitions, unsigned pauseMs, std::mt19937& random) {
    std::vector<Case> runs;
    for (int r = 0; r < repetitions; ++r)
        for (std::size_t mib : kSizes)
            for (unsigned t : kThreads) runs.push_back({mib, t});
    std::shuffle(runs.begin(), runs.end(), random);
    std::map<Case, std::vector<double>> times;
    for (const Case& c : runs) {
        if (pauseMs) ::Sleep(pauseMs);
        times[c].push_back(TimeTake(c));
    }
    std::printf("%s: median ms of %d takes (ratio to 1 thread)\n%8s", title, repetitions, "MiB");
    for (unsigned t : kThreads)
        if (t)
            std::printf("  %11u thr", t);
        else
            std::printf("  %15s", "as shipped");
    std::printf("\n");
    for (std::size_t mib : kSizes) {
        std::printf("%8zu", mib);
        double one = 0;
        for (unsigned t : kThreads) {
            auto& v = times[{mib, t}];
            std::sort(v.begin(), v.end());
            const double median = v[v.size() / 2];
            if (t == 1) one = median;
            if (median < 0)
                std::printf("  %15s", "refused");
            else
                std::printf("  %7.1f (%4.2f)", median, one > 0 ? one / median : 0.0);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const double pause = argc > 2 ? std::atof(argv[2]) : 3.0;
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    std::printf("processors: %lu, default writers: %u\n", info.dwNumberOfProcessors,
                ozm::platform::VirtualBlockSource().Threads());
    std::mt19937 random(12);
    for (int i = 0; i < 3; ++i) TimeTake({512, 4});  // memory the guest has not used lately
    Run("warm", repetitions, 0, random);
    if (pause > 0) Run("cold", repetitions, static_cast<unsigned>(pause * 1000), random);
    return 0;
}
