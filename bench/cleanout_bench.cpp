// CleanMemory with the real block source beside the kernel's populate of an anonymous mapping
// with 1, 2, 4 and 8 threads, and beside a naive malloc + memset as the floor. Warm: blocks
// taken back to back. Cold: a pause before every take, outside the timing, as when a person
// clicks after a while (a virtual machine may have handed idle memory back to its host).
// After the usual output it prints the medians as a table, each beside the project's.
//   cleanout_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/cleanout.h"
#include "platform/linux/blocks.h"
#include "platform/platform.h"
#include "tests/support/fakes.h"

namespace {

constexpr int kMadvPopulateWrite = 23;
constexpr unsigned kColdPauseSeconds = 3;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Arguments: block in MiB, cold (0 or 1), and for the kernel's populate its threads.
std::int64_t MiB(const benchmark::State& state) { return state.range(0); }
bool Cold(const benchmark::State& state) { return state.range(1) != 0; }

// The amount whose block is about N MiB, and that block's size: every case takes that many bytes.
std::int32_t AmountFor(std::int64_t mib) { return static_cast<std::int32_t>(mib * 1048576 / 1212); }
std::size_t BytesFor(const benchmark::State& state) { return *ozm::BlockSizeFor(AmountFor(MiB(state))); }

// Runs take() once per iteration, timed; before each, a pause when cold, or, when warm, a few
// untimed takes first so that no case pays for the pause of the one run before it. One is not
// enough where the machine hands idle memory back to its host: after a cold case, the
// clean-out's next takes, each in a new worker whose threads land on other processors, still
// meet some of that memory, while the populate's threads, started where this one runs, do not.
template <typename Take>
void Loop(benchmark::State& state, Take take) {
    constexpr int kWarmUpTakes = 4;
    for (int i = 0; i < kWarmUpTakes && !Cold(state); ++i)
        if (!take()) return state.SkipWithError("the block was refused");
    for (auto _ : state) {
        if (Cold(state)) {
            state.PauseTiming();
            ::sleep(kColdPauseSeconds);
            state.ResumeTiming();
        }
        if (!take()) return state.SkipWithError("the block was refused");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BytesFor(state)));
}

// Passes blocks through and remembers what was refused, so that a refusal cannot pass for speed.
class Watched : public ozm::BlockSource {
public:
    explicit Watched(ozm::BlockSource& real) : real_(real) {}
    ozm::Block Take(std::size_t size) override {
        auto block = real_.Take(size);
        if (!block) ++refused;
        return block;
    }
    int refused = 0;

private:
    ozm::BlockSource& real_;
};

void BM_CleanMemory(benchmark::State& state) {
    const std::int32_t amount = AmountFor(MiB(state));
    ozm::fake::Controls controls;
    controls.sl.SetMax(amount);
    controls.sl.SetValue(amount);
    ozm::fake::Sound sound;
    ozm::fake::Process process;
    ozm::platform::MappedBlockSource::Options worker;
    worker.worker = OZM_TEST_WORKER;
    ozm::platform::MappedBlockSource real(worker);
    real.GetReady();
    Watched blocks(real);
    ozm::CleanOut clean(controls, blocks, sound, process);
    Loop(state, [&] {
        clean.CleanMemory();
        return blocks.refused == 0;
    });
}

// An anonymous mapping populated writable by the kernel, each thread its own slice (on huge
// page edges), then unmapped.
bool KernelPopulate(std::size_t size, unsigned threads) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    ::madvise(p, size, MADV_HUGEPAGE);
    auto* bytes = static_cast<char*>(p);
    const std::size_t slice = (size / threads + kHugePage - 1) / kHugePage * kHugePage;
    std::vector<int> results(threads, 0);
    auto populate = [&](unsigned i) {
        const std::size_t at = std::min(size, i * slice);
        const std::size_t len = std::min(size - at, slice);
        if (len) results[i] = ::madvise(bytes + at, len, kMadvPopulateWrite);
    };
    std::vector<std::thread> others;
    for (unsigned i = 1; i < threads; ++i) others.emplace_back(populate, i);
    populate(0);
    for (auto& t : others) t.join();
    benchmark::DoNotOptimize(p);
    ::munmap(p, size);
    return std::all_of(results.begin(), results.end(), [](int r) { return r == 0; });
}

void BM_KernelPopulate(benchmark::State& state) {
    const std::size_t size = BytesFor(state);
    const auto threads = static_cast<unsigned>(state.range(2));
    Loop(state, [&] { return KernelPopulate(size, threads); });
}

void BM_MallocMemset(benchmark::State& state) {
    const std::size_t size = BytesFor(state);
    Loop(state, [&] {
        void* p = std::malloc(size);
        if (!p) return false;
        // Seen between malloc and memset, as otherwise the pair becomes a calloc, which
        // writes nothing.
        benchmark::DoNotOptimize(p);
        std::memset(p, 0, size);
        benchmark::DoNotOptimize(p);
        benchmark::ClobberMemory();
        std::free(p);
        return true;
    });
}

constexpr std::int64_t kSizes[] = {256, 1024, 2048};
// The kernel populate's thread counts; --populate_threads=1,2,3,4,6,8 looks closer at the knee.
std::vector<std::int64_t> populateThreads = {1, 2, 4, 8};

// Takes our own flag out of argv before the library sees it.
void TakeThreadsFlag(int& argc, char** argv) {
    const std::string flag = "--populate_threads=";
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], flag.c_str(), flag.size()) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        populateThreads.clear();
        for (const char* at = argv[i] + flag.size(); *at;) {
            char* end = nullptr;
            const long t = std::strtol(at, &end, 10);
            if (end == at) break;
            if (t > 0) populateThreads.push_back(t);
            at = *end == ',' ? end + 1 : end;
        }
    }
    argc = kept;
}

// Each case warm and cold; a warm take is quick and varies more, a cold one costs a pause.
void Register(const char* name, void (*fn)(benchmark::State&), bool threaded) {
    for (std::int64_t cold : {0, 1}) {
        auto* b = benchmark::RegisterBenchmark(name, fn);
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(cold ? 1 : 3);
        b->ArgNames(threaded ? std::vector<std::string>{"MiB", "cold", "threads"}
                             : std::vector<std::string>{"MiB", "cold"});
        for (std::int64_t mib : kSizes) {
            if (!threaded) b->Args({mib, cold});
            for (std::int64_t t : populateThreads)
                if (threaded) b->Args({mib, cold, t});
        }
    }
}

// A run that failed or was skipped has no figures: libbenchmark 1.8 put `skipped` in place of
// `error_occurred`.
template <class Run>
bool WithoutFigures(const Run& run) {
    if constexpr (requires { run.skipped; })
        return run.skipped != decltype(run.skipped){};
    else
        return run.error_occurred;
}

// The usual console output, and at the end the medians side by side.
class TableReporter : public benchmark::ConsoleReporter {
public:
    TableReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median" || WithoutFigures(run))
                continue;
            // "MiB:256/cold:1/threads:4"
            std::map<std::string, std::int64_t> arg;
            std::string args = run.run_name.args;
            for (std::size_t at = 0; at < args.size();) {
                const std::size_t end = std::min(args.find('/', at), args.size());
                const std::string field = args.substr(at, end - at);
                const std::size_t colon = field.find(':');
                if (colon != std::string::npos) arg[field.substr(0, colon)] = std::atoll(field.c_str() + colon + 1);
                at = end + 1;
            }
            std::string column = run.run_name.function_name;
            if (arg.count("threads")) column += " x" + std::to_string(arg["threads"]);
            medians_[{arg["cold"], arg["MiB"]}][column] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::vector<std::string> columns = {"BM_MallocMemset"};
        for (std::int64_t t : populateThreads) columns.push_back("BM_KernelPopulate x" + std::to_string(t));
        std::printf("\nMedian ms of BM_CleanMemory, and the ratio of it to each other (above 1: the other is faster)\n");
        std::printf("%-5s %5s %12s", "", "MiB", "CleanMemory");
        for (const auto& c : columns) std::printf(" %18s", c.substr(3).c_str());
        std::printf("\n");
        for (const auto& [key, row] : medians_) {
            const auto project = row.find("BM_CleanMemory");
            std::printf("%-5s %5lld", std::get<0>(key) ? "cold" : "warm", static_cast<long long>(std::get<1>(key)));
            if (project == row.end())
                std::printf(" %12s", "-");
            else
                std::printf(" %12.1f", project->second);
            for (const auto& c : columns) {
                const auto other = row.find(c);
                if (project == row.end() || other == row.end())
                    std::printf(" %18s", "-");
                else
                    std::printf(" %10.1f (%5.2f)", other->second, project->second / other->second);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    std::map<std::tuple<std::int64_t, std::int64_t>, std::map<std::string, double>> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    TakeThreadsFlag(argc, argv);
    Register("BM_CleanMemory", BM_CleanMemory, false);
    Register("BM_KernelPopulate", BM_KernelPopulate, true);
    Register("BM_MallocMemset", BM_MallocMemset, false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Memory the guest has not touched for a while is slow the first time; let no warm case
    // pay that for the others.
    for (int i = 0; i < 3; ++i) KernelPopulate(std::size_t{1} << 30, 1);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
