#include "platform/linux/populate.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace ozm::platform {
namespace {

constexpr std::size_t MiB = 1024 * 1024;

// A fresh mapping, given back at the end of the test.
struct Mapping {
    explicit Mapping(std::size_t n)
        : size(n), data(::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
    ~Mapping() { ::munmap(data, size); }
    std::size_t size;
    void* data;
};

// The room each look finds, in MiB, on a machine of 1 GiB (64 MiB margin); past the end of
// the list the last one holds. -1: no figures at all.
struct Looks {
    std::vector<long> roomMiB;
    std::atomic<std::size_t> count{0};
    FiguresReader Reader() {
        return [this]() -> std::optional<MachineFigures> {
            const std::size_t i = count.fetch_add(1);
            const long room = roomMiB[std::min(i, roomMiB.size() - 1)];
            if (room < 0) return std::nullopt;
            return MachineFigures{1024 * MiB, (64 + static_cast<std::uint64_t>(room)) * MiB, 0, {}};
        };
    }
};

struct PopulateCase {
    const char* name;
    std::vector<long> roomMiB;  // what each look finds
    bool written;
    std::size_t looks;  // 8 slices of 1 MiB: one look before each
};
void PrintTo(const PopulateCase& c, std::ostream* os) { *os << c.name; }

// Populates 8 MiB in slices of 1 MiB; tells whether it was written and how many looks it took.
std::pair<bool, std::size_t> Populate(std::vector<long> roomMiB, unsigned threads, bool kernel) {
    Mapping m(8 * MiB);
    if (m.data == MAP_FAILED) return {false, 0};
    Looks looks{std::move(roomMiB)};
    PopulateOptions o;
    o.slice = 1 * MiB;
    o.threads = threads;
    o.kernelPopulate = kernel;
    const bool written = PopulateGuarded(m.data, m.size, looks.Reader(), o);
    EXPECT_EQ(written, written && ResidentAndZero(m.data, m.size));
    return {written, looks.count.load()};
}

class PopulateTest : public ::testing::TestWithParam<std::tuple<PopulateCase, bool>> {};

TEST_P(PopulateTest, LooksBeforeEachSlice) {
    const auto& [c, kernel] = GetParam();
    EXPECT_EQ(Populate(c.roomMiB, 1, kernel), std::make_pair(c.written, c.looks));
}

// Threads share the slices and each looks before its own (a look the others overtook is
// taken again); a shrinking room stops them all.
TEST(PopulateGuarded, ThreadsLookBeforeEverySliceToo) {
    const auto [written, looks] = Populate({1024}, 4, true);
    EXPECT_TRUE(written);
    EXPECT_GE(looks, 8u);
    EXPECT_FALSE(Populate({1024, 1024, 0}, 4, true).first);
    EXPECT_FALSE(Populate({1024, 1024, 0}, 4, false).first);
}

// A thread held up in its look while the others write the rest: the figures it then reads
// show their pages, which must not count again as still to come. The first look waits until
// the three others have written the seven slices it does not hold. Room for the block and
// 4 MiB more, less what is resident at each look, as a group's figures would show it.
TEST(PopulateGuarded, AThreadHeldUpSeesTheOthersPagesOnce) {
    Mapping m(8 * MiB);
    ASSERT_NE(m.data, MAP_FAILED);
    // The 4 MiB spare are the three other threads' slices in flight and the slice more a look
    // lets by, so resident must mean written. Where huge pages are always on, as on Debian's
    // kernels, a 1 MiB slice faults in the whole 2 MiB page about it, half of it a slice no
    // thread has written: the block then reads nearly all resident with 3 MiB written. Without
    // huge pages every resident page is one a thread wrote (EINVAL where the kernel has none).
    ::madvise(m.data, m.size, MADV_NOHUGEPAGE);
    const long page = ::sysconf(_SC_PAGESIZE);
    const auto resident = [&] {
        std::vector<unsigned char> in(m.size / page);
        ::mincore(m.data, m.size, in.data());
        return static_cast<std::uint64_t>(std::count_if(in.begin(), in.end(), [](unsigned char v) { return v & 1; })) * page;
    };
    std::atomic<bool> first{true}, heldUp{false};
    const FiguresReader reader = [&]() -> std::optional<MachineFigures> {
        if (first.exchange(false)) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (resident() < 7 * MiB && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            heldUp = resident() >= 7 * MiB;
        }
        return MachineFigures{1024 * MiB, (64 + 12) * MiB - resident(), 0, {}};
    };
    PopulateOptions o;
    o.slice = 1 * MiB;
    o.threads = 4;
    EXPECT_TRUE(PopulateGuarded(m.data, m.size, reader, o));
    EXPECT_TRUE(heldUp) << "the others did not write while the first look was held up";
    EXPECT_TRUE(ResidentAndZero(m.data, m.size));
}

// A look taken while another is under way sees no room, as a group's statistics can read while
// the kernel brings them up to date for the other reader; a look alone sees plenty. The first
// look waits for a second to come beside it. The block fits, and is written.
TEST(PopulateGuarded, ALookBesideAnotherRefusesNothing) {
    std::atomic<int> inFlight{0};
    std::atomic<bool> first{true}, beside{false};
    const FiguresReader reader = [&]() -> std::optional<MachineFigures> {
        const bool together = ++inFlight > 1;
        if (together) beside = true;
        if (first.exchange(false)) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!beside && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        }
        const bool alone = !together && inFlight.load() == 1;
        --inFlight;
        return MachineFigures{1024 * MiB, (64 + (alone ? 1024 : 0)) * MiB, 0, {}};
    };
    Mapping m(8 * MiB);
    ASSERT_NE(m.data, MAP_FAILED);
    PopulateOptions o;
    o.slice = 1 * MiB;
    o.threads = 4;
    EXPECT_TRUE(PopulateGuarded(m.data, m.size, reader, o));
    EXPECT_TRUE(beside) << "no two looks were ever taken side by side";
    EXPECT_TRUE(ResidentAndZero(m.data, m.size));
}

// The kernel refuses part of the block: here a page in the middle of the mapping is gone, as
// a slice meets memory it cannot have. The block is refused, whoever writes that slice.
TEST(PopulateGuarded, ASliceTheKernelRefusesRefusesTheBlock) {
    for (unsigned threads : {1u, 4u}) {
        Mapping m(8 * MiB);
        ASSERT_NE(m.data, MAP_FAILED);
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        ASSERT_EQ(::munmap(static_cast<char*>(m.data) + 5 * MiB + 3 * page, page), 0);
        Looks roomy{{1024}};
        PopulateOptions o;
        o.slice = 1 * MiB;
        o.threads = threads;
        EXPECT_FALSE(PopulateGuarded(m.data, m.size, roomy.Reader(), o)) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PopulateTest,
    ::testing::Combine(
        ::testing::Values(PopulateCase{"Roomy", {1024}, true, 8},
                          // What is left fits exactly at every look: 8 MiB, then 7, ...
                          PopulateCase{"JustFits", {8, 7, 6, 5, 4, 3, 2, 1}, true, 8},
                          // A neighbour grew after the first slice: 7 MiB are left, 6 fit.
                          // A refusal is looked at once more, alone.
                          PopulateCase{"NeighbourGrew", {1024, 6}, false, 3},
                          PopulateCase{"NoRoomAtAll", {7}, false, 2},
                          PopulateCase{"FiguresLost", {1024, 1024, -1}, false, 3}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Kernel" : "_Touched");
    });

TEST(ResidentAndZero, SeesAnUntouchedPageAndANonZeroByte) {
    Mapping m(4 * MiB);
    ASSERT_NE(m.data, MAP_FAILED);
    EXPECT_FALSE(ResidentAndZero(m.data, m.size));  // nothing faulted in yet
    Looks roomy{{1024}};
    ASSERT_TRUE(PopulateGuarded(m.data, m.size, roomy.Reader(), PopulateOptions{}));
    EXPECT_TRUE(ResidentAndZero(m.data, m.size));
    static_cast<unsigned char*>(m.data)[m.size - 1] = 1;
    EXPECT_FALSE(ResidentAndZero(m.data, m.size));
}

// One per online processor up to four, where the kernel's populate stops scaling.
TEST(PopulateThreads, OnePerProcessorUpToTheKnee) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    EXPECT_EQ(static_cast<long>(PopulateThreads()), std::clamp(online, 1L, 4L)) << online << " online";
}

}  // namespace
}  // namespace ozm::platform
