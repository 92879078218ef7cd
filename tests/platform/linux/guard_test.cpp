#include "platform/linux/guard.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "child.h"
#include "platform/linux/blocks.h"

namespace ozm::platform {
namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t GiB = 1024 * MiB;

// At 2 GiB both rules meet, since 2048 / 32 = 64 MiB; above that the thirty-second is larger, so
// 16 GiB keeps 512 MiB.
TEST(SafetyMargin, SixtyFourMebibytesOrAThirtySecond) {
    EXPECT_EQ(SafetyMargin(0), 64 * MiB);
    EXPECT_EQ(SafetyMargin(2 * GiB), 64 * MiB);
    EXPECT_EQ(SafetyMargin(16 * GiB), 512 * MiB);
}

struct GuardCase {
    const char* name;
    // Filled in the order total, available, free swap, cgroups; a cgroup is its limit, its usage
    // and, where given, its inactive file cache.
    MachineFigures figures;
    std::uint64_t largest;
};
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// GuardCase.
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
    // A stale value, so that the parser has to write the 0 itself.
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
        // Three distinct starting values show that a refused text changes none of the figures,
        // even when some of its lines were valid.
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
    // A group without a limit must not turn up with UINT64_MAX as its limit.
    for (const auto& cg : f->cgroups) EXPECT_NE(cg.limit, UINT64_MAX);
}

struct TablesCase {
    const char* name;
    const char* cgroup;     // /proc/self/cgroup, or null where there is none
    const char* mountinfo;  // /proc/self/mountinfo, or null where it cannot be read
    bool meminfo;           // a /proc/meminfo to read
    const char* outcome;
};
void PrintTo(const TablesCase& c, std::ostream* os) { *os << c.name; }

class TablesTest : public ::testing::TestWithParam<TablesCase> {};

// The kernel's tables as a /proc of the test's own shows them, in a mount namespace of its own:
// one that cannot be read may hide a limit, and the room is then unknown, never unlimited. Only
// a kernel without cgroups (no /proc/self/cgroup at all) leaves the machine's figures alone.
TEST_P(TablesTest, OneThatCannotBeReadIsNoRoom) {
    if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
    const auto& c = GetParam();
    const auto run = ozm::testing::RunInChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("skip: no mount namespace: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/proc", "tmpfs", 0, "size=1m") != 0)
            return std::string("skip: no /proc of its own: ") + std::strerror(errno);
        ::mkdir("/proc/self", 0755);
        if (c.cgroup) std::ofstream("/proc/self/cgroup") << c.cgroup;
        if (c.mountinfo) std::ofstream("/proc/self/mountinfo") << c.mountinfo;
        if (c.meminfo) std::ofstream("/proc/meminfo") << "MemTotal: 4194304 kB\nMemAvailable: 2097152 kB\nSwapFree: 0 kB\n";
        const auto reader = RoomReader::ForThisProcess();
        std::string seen = !reader ? "no reader" : reader->Read() ? "figures" : "no figures";
        MappedBlockSource source;
        seen += source.Take(1) ? ", a byte granted" : ", a byte refused";
        return seen;
    });
    if (run.report.rfind("skip: ", 0) == 0) GTEST_SKIP() << run.report.substr(6);
    EXPECT_EQ(run.report, c.outcome) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TablesTest,
    ::testing::Values(
        TablesCase{"NoCgroupsAtAll", nullptr, nullptr, true, "figures, a byte granted"},
        TablesCase{"NoMountTable", "0::/user.slice\n", nullptr, true, "no reader, a byte refused"},
        TablesCase{"NoMemoryHierarchyMounted", "0::/user.slice\n", "22 1 0:20 / /sys rw - sysfs sysfs rw\n", true,
                   "figures, a byte granted"},
        TablesCase{"NoMeminfo", nullptr, nullptr, false, "no figures, a byte refused"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ozm::platform
