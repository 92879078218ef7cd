// CleanMemory with the real Linux block source, side by side with the kernel's fastest way to
// take a resident zeroed block and with a plain zeroed vector. N is the block in MiB.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <cstdint>
#include <vector>

#include "core/cleanout.h"
#include "platform/linux/blocks.h"
#include "tests/support/fakes.h"

namespace {

constexpr int kMadvPopulateWrite = 23;

// The amount whose block is about N MiB, and that block's size.
std::int32_t AmountFor(const benchmark::State& state) {
    return static_cast<std::int32_t>(state.range(0) * 1048576 / 1212);
}
std::size_t BytesFor(const benchmark::State& state) { return *ozm::BlockSizeFor(AmountFor(state)); }

// Passes blocks through and remembers the largest one granted, so a refusal cannot pass for speed.
class Watched : public ozm::BlockSource {
public:
    explicit Watched(ozm::BlockSource& real) : real_(real) {}
    std::optional<ozm::Block> Take(std::size_t size) override {
        auto block = real_.Take(size);
        if (block && size > largest) largest = size;
        if (!block) ++refused;
        return block;
    }
    void Release(ozm::Block block) override { real_.Release(block); }
    std::size_t largest = 0;
    int refused = 0;

private:
    ozm::BlockSource& real_;
};

// The kernel's fastest resident zeroed block, taken and given back; false when refused.
bool KernelBlock(std::size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    madvise(p, size, MADV_HUGEPAGE);
    const bool populated = madvise(p, size, kMadvPopulateWrite) == 0;
    benchmark::DoNotOptimize(p);
    munmap(p, size);
    return populated;
}

void BM_KernelFastest(benchmark::State& state) {
    const std::size_t size = BytesFor(state);
    for (auto _ : state) {
        if (!KernelBlock(size)) {
            state.SkipWithError("mmap or MADV_POPULATE_WRITE refused");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_CleanMemory(benchmark::State& state) {
    const std::int32_t amount = AmountFor(state);
    ozm::fake::Controls controls;
    controls.sl.SetMax(amount);
    controls.sl.SetValue(amount);
    ozm::fake::Sound sound;
    ozm::fake::Process process;
    ozm::platform::MappedBlockSource::Options worker;
    worker.worker = OZM_TEST_WORKER;
    ozm::platform::MappedBlockSource real(worker);
    Watched blocks(real);
    ozm::CleanOut clean(controls, blocks, sound, process);
    for (auto _ : state) clean.CleanMemory();
    if (blocks.refused > 0 || blocks.largest != BytesFor(state)) state.SkipWithError("the block was refused");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BytesFor(state)));
}

void BM_NaiveVector(benchmark::State& state) {
    const std::size_t size = BytesFor(state);
    for (auto _ : state) {
        std::vector<std::uint8_t> block(size);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_KernelFastest)->Apply(Sizes);
BENCHMARK(BM_CleanMemory)->Apply(Sizes);
BENCHMARK(BM_NaiveVector)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // On a virtual machine the first touch of memory the guest has not used for a while is
    // several times slower; let no benchmark pay that for the others.
    for (int i = 0; i < 3; ++i) KernelBlock(std::size_t{1} << 30);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
