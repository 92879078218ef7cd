// Long runs through the real core and window logic: a hundred thousand refreshes and a
// thousand clean-outs, after which the process holds what it held after a warm-up.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/linux/blocks.h"
#include "platform/linux/guard.h"
#include "platform/linux/meminfo.h"
#include "tests/support/fakes.h"
#include "ui/window_logic.h"

// Defined by the sanitizers' runtime when their allocator stands in for malloc.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace ozm {
namespace {

struct Held {
    std::size_t heap;      // bytes handed out by malloc and not freed
    std::size_t resident;  // bytes of the process in physical memory
    std::size_t files;     // open file descriptors
    std::size_t mappings;  // lines of /proc/self/maps
};

std::size_t CountEntries(const char* dir) {
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
}

Held MeasureOnce() {
    Held h{};
    // Under the sanitizers glibc's arena is unused, and freed blocks sit in a quarantine.
    h.heap = __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes()
                                                     : mallinfo2().uordblks;
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, pages = 0;
    statm >> size >> pages;
    h.resident = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    h.files = CountEntries("/proc/self/fd");
    std::ifstream maps("/proc/self/maps");
    h.mappings = static_cast<std::size_t>(
        std::count(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>(), '\n'));
    return h;
}

// glibc counts the chunks in its per-thread cache as in use: measuring once beforehand lets
// the chunks of the measuring itself be there both times.
Held Measure() {
    MeasureOnce();
    return MeasureOnce();
}

// The sanitizers keep freed memory in a quarantine on purpose, and map more as it fills:
// there only the heap count says whether anything was kept.
void ExpectNothingKept(const Held& before, const Held& after) {
    // A leak of one small block per clean-out would be 32 KiB, per refresh megabytes.
    EXPECT_LE(after.heap, before.heap + 1024);
    EXPECT_EQ(after.files, before.files);
    if (__sanitizer_get_current_allocated_bytes) return;
    EXPECT_EQ(after.mappings, before.mappings);
    EXPECT_LE(after.resident, before.resident + 256 * 1024);
}

void Report(const char* what, const Held& before, const Held& after) {
    std::printf("%s: heap in use %zu -> %zu bytes, resident %zu -> %zu KiB, open files %zu -> %zu, "
                "mappings %zu -> %zu\n",
                what, before.heap, after.heap, before.resident / 1024, after.resident / 1024, before.files,
                after.files, before.mappings, after.mappings);
}

// Snapshots that lead the refresh down each of its paths, with the machine's own figures
// from /proc/meminfo every hundredth time.
class Snapshots : public MemorySource {
public:
    long calls = 0;

    bool GlobalMemoryStatus(MEMORYSTATUS& status) override {
        const struct {
            std::uint32_t load, total, avail;
            bool taken;
        } table[] = {
            {62, 536330240, 201326592, true},  {100, 536330240, 4096, true},
            {0, 536330240, 536330240, true},   {0, 0, 0, false},
            {50, 16777216, 8388608, true},     {50, 2147483647, 1073741824, true},
            {50, 20480512, 10240256, true},    {50, 20481536, 10240768, true},
        };
        if (calls++ % 100 == 99) return real_.GlobalMemoryStatus(status);
        const auto& s = table[calls % std::size(table)];
        if (!s.taken) return false;
        status.dwMemoryLoad = s.load;
        status.dwTotalPhys = s.total;
        status.dwAvailPhys = s.avail;
        return true;
    }

private:
    platform::MeminfoSource real_;
};


struct Soak : ::testing::Test {
    fake::Controls controls;
    Snapshots memory;
    fake::Numbers numbers;
    fake::BlockSource blocks;
    fake::Sound sound;
    fake::Process process{&sound};
    fake::WindowSystem windows{false};
    WindowLogic logic{{controls, {memory, numbers, blocks, sound, process}, windows}};

    long cleanOuts = 0, blocksAsked = 0, blocksGranted = 0;

    // A hundred ticks under changing conventions, now and then a slider click or a visit
    // to the About window, then one clean-out with an amount and a block limit of its own.
    void Round(int round) {
        const char* separators[] = {" ", ",", "\xC2\xA0", ""};
        for (int t = 0; t < 100; ++t) {
            numbers.separator = separators[t % std::size(separators)];
            logic.Tick();
        }
        if (round % 10 == 0) logic.SliderClick();
        if (round % 10 == 5) {
            logic.AboutClicked();
            logic.AboutOk();
        }
        const std::int32_t amounts[] = {250, 0, 1771851, 1771852, 1, 64000, 503760};
        const long long limits[] = {-1, 1000000, 0};
        controls.sl.SetValue(amounts[round % std::size(amounts)]);
        blocks.limit = limits[round % std::size(limits)];
        logic.CleanClicked();
        ++cleanOuts;

        // Every clean-out ends on the one-byte block, the large one given back; with the
        // limit at 0 not even that one can be had.
        const bool none = blocks.limit == 0;
        ASSERT_EQ(blocks.outstanding, none ? 0u : 1u);
        ASSERT_EQ(logic.Block().Size(), none ? std::nullopt : std::optional<std::size_t>(1));
        ASSERT_EQ(sound.beeps, cleanOuts);
        blocksAsked += static_cast<long>(blocks.Takes().size());
        for (const auto& r : blocks.Takes()) blocksGranted += r.granted;
        // The fakes' records would grow with the run; the core's memory must not.
        controls.calls.clear();
        blocks.events.clear();
    }
};

TEST_F(Soak, HundredThousandRefreshesAndThousandCleanOutsHoldNoMoreMemory) {
    logic.Load();
    for (int r = 0; r < 20; ++r) Round(r);  // every path once, and the fakes' records at full size
    const long warmRefreshes = memory.calls, warmCleanOuts = cleanOuts;
    const Held before = Measure();

    for (int r = 0; r < 1000; ++r) {
        Round(r);
        if (HasFatalFailure()) return;
    }
    const Held after = Measure();

    const long refreshes = memory.calls - warmRefreshes;
    std::printf("soak: %ld refreshes, %ld clean-outs, %ld blocks asked for (%ld granted), "
                "%d visits to About\n",
                refreshes, cleanOuts - warmCleanOuts, blocksAsked, blocksGranted, windows.hidden);
    Report("soak", before, after);
    EXPECT_EQ(refreshes, 100000);
    EXPECT_EQ(cleanOuts - warmCleanOuts, 1000);
    EXPECT_EQ(windows.hidden, windows.shown);
    EXPECT_FALSE(process.ended);
    ExpectNothingKept(before, after);
}

// The same clean-outs with the real Linux block source: every mapping, worker and pipe is
// given back each time, and the program's own mark for the out-of-memory killer never moves.
TEST(SoakLinuxBlocks, ThousandCleanOutsGiveEveryMappingBack) {
    fake::Controls controls;
    controls.sl.SetMax(100000);
    platform::MappedBlockSource::Options worker;
    worker.worker = OZM_TEST_WORKER;
    platform::MappedBlockSource blocks(worker);
    blocks.GetReady();
    fake::Sound sound;
    fake::Process process;
    CleanOut cleanOut(controls, blocks, sound, process);

    const auto oomScoreAdj = [] {
        std::ifstream in("/proc/self/oom_score_adj");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::int32_t amounts[] = {1, 3, 100, 1000};  // 1,213 bytes to 1.2 MB
    // A refusal is the guard's answer to a machine short of memory, or a fault: the room the
    // guard sees just after one tells which.
    const auto reader = platform::RoomReader::ForThisProcess();
    std::uint64_t leastRoomAtRefusal = UINT64_MAX;
    const auto round = [&](int i) {
        const int errors = sound.errors;
        controls.sl.SetValue(amounts[i % std::size(amounts)]);
        cleanOut.CleanCommand();
        controls.calls.clear();
        if (sound.errors != errors && reader)
            if (const auto figures = reader->Read())
                leastRoomAtRefusal = std::min(leastRoomAtRefusal, platform::LargestSafeBlock(*figures));
    };
    const std::string adjBefore = oomScoreAdj();
    for (int i = 0; i < 20; ++i) round(i);
    const Held before = Measure();
    for (int i = 0; i < 1000; ++i) round(i);
    const Held after = Measure();

    Report("linux blocks", before, after);
    if (sound.errors > 0 && leastRoomAtRefusal < (std::uint64_t{16} << 20))
        GTEST_SKIP() << sound.errors << " clean-outs refused while the machine was short of memory (room for "
                     << (leastRoomAtRefusal >> 10) << " KiB)";
    EXPECT_EQ(sound.beeps, 1020);
    EXPECT_EQ(sound.errors, 0);
    EXPECT_EQ(cleanOut.Block().Size(), std::optional<std::size_t>(1));
    EXPECT_EQ(oomScoreAdj(), adjBefore);
    ExpectNothingKept(before, after);
}

}  // namespace
}  // namespace ozm
