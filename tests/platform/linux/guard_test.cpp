#include "platform/linux/guard.h"

#include <gtest/gtest.h>

namespace ozm::platform {
namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t GiB = 1024 * MiB;

TEST(SafetyMargin, SixtyFourMebibytesOrAThirtySecond) {
    EXPECT_EQ(SafetyMargin(0), 64 * MiB);
    EXPECT_EQ(SafetyMargin(2 * GiB), 64 * MiB);
    EXPECT_EQ(SafetyMargin(16 * GiB), 512 * MiB);
}

struct GuardCase {
    const char* name;
    MachineFigures figures;
    std::uint64_t largest;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class LargestSafeBlockTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(LargestSafeBlockTest, Figures) {
    EXPECT_EQ(LargestSafeBlock(GetParam().figures), GetParam().largest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LargestSafeBlockTest,
    ::testing::Values(
        GuardCase{"Roomy", {16 * GiB, 12 * GiB, 0, {}}, 12 * GiB - 512 * MiB},
        GuardCase{"SmallMachine", {512 * MiB, 200 * MiB, 0, {}}, 136 * MiB},
        GuardCase{"SwapCounts", {512 * MiB, 100 * MiB, 1 * GiB, {}}, 1060 * MiB},
        GuardCase{"BelowTheMargin", {512 * MiB, 50 * MiB, 0, {}}, 0},
        GuardCase{"CgroupTighter", {16 * GiB, 12 * GiB, 0, {{1 * GiB, 300 * MiB}}}, 660 * MiB},
        GuardCase{"CgroupOverItsLimit", {16 * GiB, 12 * GiB, 0, {{1 * GiB, 1 * GiB + 4096}}}, 0},
        // More in use than the limit allows: the figures contradict each other, whatever the
        // cache would leave.
        GuardCase{"CgroupOverItsLimitWithCache", {16 * GiB, 12 * GiB, 0, {{1 * GiB, 1 * GiB + 4096, 500 * MiB}}}, 0},
        GuardCase{"TightestAncestorWins",
                  {16 * GiB, 12 * GiB, 0, {{2 * GiB, 100 * MiB}, {1 * GiB, 900 * MiB}}}, 60 * MiB},
        GuardCase{"MachineTighterThanCgroup", {1 * GiB, 300 * MiB, 0, {{4 * GiB, 0}}}, 236 * MiB},
        // cgroup v1 writes "no limit" as this number.
        GuardCase{"V1Unlimited", {16 * GiB, 12 * GiB, 0, {{9223372036854771712ull, 40 * MiB}}},
                  12 * GiB - 512 * MiB},
        // Inactive file cache in the group is room: 600 MiB limited, 495 MiB used of which
        // 345 MiB cache: 600 - 150 - 64 MiB.
        GuardCase{"CacheIsRoom", {16 * GiB, 12 * GiB, 0, {{600 * MiB, 495 * MiB, 345 * MiB}}}, 386 * MiB},
        // memory.high is passed by the block's own writing while the kernel reclaims the cache
        // behind it: the working set alone tells, 512 - (520 - 345) - 64 MiB.
        GuardCase{"ThrottlePassedWithCache", {16 * GiB, 12 * GiB, 0, {{512 * MiB, 520 * MiB, 345 * MiB, true}}}, 273 * MiB},
        GuardCase{"ThrottlePassedWithoutCache", {16 * GiB, 12 * GiB, 0, {{512 * MiB, 520 * MiB, 0, true}}}, 0},
        GuardCase{"CacheBeyondUsage", {16 * GiB, 12 * GiB, 0, {{600 * MiB, 100 * MiB, 200 * MiB}}}, 536 * MiB},
        GuardCase{"NoOverflow", {UINT64_MAX, UINT64_MAX, UINT64_MAX, {}}, UINT64_MAX - UINT64_MAX / 32}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Parsing the kernel's texts --------------------------------------------------------

TEST(ParseMachineMeminfo, TakesTheThreeFigures) {
    MachineFigures f;
    ASSERT_TRUE(ParseMachineMeminfo("MemTotal:       16318436 kB\n"
                                    "MemFree:         9473968 kB\n"
                                    "MemAvailable:   12943608 kB\n"
                                    "SwapTotal:       2097148 kB\n"
                                    "SwapFree:        2000000 kB\n"
                                    "HugePages_Total:       0\n",
                                    f));
    EXPECT_EQ(f.memTotal, 16318436ull * 1024);
    EXPECT_EQ(f.memAvailable, 12943608ull * 1024);
    EXPECT_EQ(f.swapFree, 2000000ull * 1024);
}

TEST(ParseMachineMeminfo, NoSwapLineMeansNoSwap) {
    MachineFigures f;
    f.swapFree = 5;
    ASSERT_TRUE(ParseMachineMeminfo("MemTotal: 523760 kB\nMemAvailable: 196608 kB", f));
    EXPECT_EQ(f.swapFree, 0u);
}

TEST(ParseMachineMeminfo, RefusesWhatItCannotTrust) {
    for (const char* text : {
             "MemTotal: 523760 kB\n",                                          // no MemAvailable
             "MemAvailable: 196608 kB\n",                                      // no MemTotal
             "MemTotal: 523760 kB\nMemAvailable: 19x608 kB\n",                 // garbage
             "MemTotal: 523760 kB\nMemAvailable: 196608\n",                    // no unit
             "MemTotal: 523760 kB\nMemAvailable: 1 kB\nMemAvailable: 2 kB\n",  // twice
             "MemTotal: 523760 kB\nMemAvailable: 1 kB\nSwapFree: -1 kB\n",
             "MemTotal: 99999999999999999999 kB\nMemAvailable: 1 kB\n",        // overflow
             "MemTotal: 523760 kB\nMemAvailable: 523761 kB\n",                // more free than there is
             "",
         }) {
        MachineFigures f{1, 2, 3, {}};
        EXPECT_FALSE(ParseMachineMeminfo(text, f)) << text;
        EXPECT_EQ(f.memTotal, 1u) << text;
        EXPECT_EQ(f.memAvailable, 2u) << text;
        EXPECT_EQ(f.swapFree, 3u) << text;
    }
}

TEST(RoomReader, ThisMachine) {
    const auto reader = RoomReader::ForThisProcess();
    ASSERT_TRUE(reader.has_value());
    const auto f = reader->Read();
    ASSERT_TRUE(f.has_value());
    EXPECT_GT(f->memTotal, 0u);
    EXPECT_LE(f->memAvailable, f->memTotal);
    for (const auto& cg : f->cgroups) EXPECT_NE(cg.limit, UINT64_MAX);
}

}  // namespace
}  // namespace ozm::platform
