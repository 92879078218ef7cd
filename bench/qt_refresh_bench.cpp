// One refresh in the running Linux program: Timer1's tick through the real window logic into
// the real widgets of a shown main window, on the offscreen platform, and the repaint it
// leads to. CPU time of the whole process, all threads.
//   QT_QPA_PLATFORM=offscreen build/linux/bench/qt_refresh_bench --benchmark_repetitions=9
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include "platform/platform.h"
#include "tests/support/fakes.h"
#include "ui/qt/program.h"

namespace {

using namespace ozm;

struct Running {
    fake::BlockSource blocks;
    fake::Sound sound;
    fake::Process process{&sound};
    qt::Program program;

    Running(MemorySource& memory, NumberConventions& numbers)
        : program(PlatformPorts{memory, numbers, blocks, sound, process}) {
        program.Start();
        program.Main().Timer1->stop();  // the bench ticks it
        Settle();
    }
    void Tick() {
        QMetaObject::invokeMethod(program.Main().Timer1, "timeout", Qt::DirectConnection);
        Settle();
    }
    static void Settle() { QApplication::processEvents(); }
};

// The real snapshot and separator: between two ticks the figures mostly stay as they were.
void BM_TickRealFigures(benchmark::State& state) {
    auto memory = platform::MakeMemorySource();
    auto numbers = platform::MakeNumberConventions();
    Running running(*memory, *numbers);
    for (auto _ : state) running.Tick();
}

// Ticks on fake figures that `flip` turns between two states at every tick.
template <typename Flip>
void TickFlipping(benchmark::State& state, Flip flip) {
    fake::Memory memory(62, 536330240, 201326592);
    fake::Numbers numbers;
    Running running(memory, numbers);
    bool other = false;
    for (auto _ : state) {
        other = !other;
        flip(memory, other);
        running.Tick();
    }
}

// Every figure changes at every tick: both bars, all four captions.
void BM_TickEveryFigureChanges(benchmark::State& state) {
    TickFlipping(state, [](fake::Memory& memory, bool other) {
        memory.load = other ? 70 : 62;
        memory.avail = other ? 160000000 : 201326592;
    });
}

// As most seconds go on a running machine: a few kilobytes more or less free, so the used and
// free captions change and the percentages, the total and the slider stay.
void BM_TickFreeMemoryMoves(benchmark::State& state) {
    TickFlipping(state, [](fake::Memory& memory, bool other) { memory.avail = other ? 201326592 - 8192 : 201326592; });
}

// Nothing changes: what a tick costs when it has nothing to show.
void BM_TickNothingChanges(benchmark::State& state) {
    fake::Memory memory(62, 536330240, 201326592);
    fake::Numbers numbers;
    Running running(memory, numbers);
    for (auto _ : state) running.Tick();
}

BENCHMARK(BM_TickRealFigures)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TickEveryFigureChanges)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TickFreeMemoryMoves)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TickNothingChanges)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
