#include "platform/linux/blocks.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "child.h"
#include "core/cleanout.h"
#include "platform/platform.h"
#include "tests/support/fakes.h"

namespace ozm::platform {

bool operator==(const CgroupDir& a, const CgroupDir& b) {
    return a.path == b.path && a.mountPoint == b.mountPoint && a.v2 == b.v2;
}
void PrintTo(const CgroupDir& d, std::ostream* os) {
    *os << (d.v2 ? "v2 " : "v1 ") << d.path << " (" << d.mountPoint << ")";
}

namespace {

using ozm::testing::ReadFile;
using ozm::testing::RunInChild;
using ozm::testing::StatusBytes;

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t GiB = 1024 * MiB;
const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// ---- The guard, on figures -------------------------------------------------------------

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
        GuardCase{"TightestAncestorWins",
                  {16 * GiB, 12 * GiB, 0, {{2 * GiB, 100 * MiB}, {1 * GiB, 900 * MiB}}}, 60 * MiB},
        GuardCase{"MachineTighterThanCgroup", {1 * GiB, 300 * MiB, 0, {{4 * GiB, 0}}}, 236 * MiB},
        // cgroup v1 writes "no limit" as this number.
        GuardCase{"V1Unlimited", {16 * GiB, 12 * GiB, 0, {{9223372036854771712ull, 40 * MiB}}},
                  12 * GiB - 512 * MiB},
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
             "",
         }) {
        MachineFigures f{1, 2, 3, {}};
        EXPECT_FALSE(ParseMachineMeminfo(text, f)) << text;
        EXPECT_EQ(f.memTotal, 1u) << text;
        EXPECT_EQ(f.memAvailable, 2u) << text;
        EXPECT_EQ(f.swapFree, 3u) << text;
    }
}

TEST(ParseCgroupBytes, NumbersAndMax) {
    EXPECT_EQ(ParseCgroupBytes("max\n"), UINT64_MAX);
    EXPECT_EQ(ParseCgroupBytes("536870912\n"), 536870912u);
    EXPECT_EQ(ParseCgroupBytes("9223372036854771712\n"), 9223372036854771712ull);
    for (const char* bad : {"", "\n", "-1\n", "12 34\n", "1e9\n", "18446744073709551616\n", "maximum\n"})
        EXPECT_EQ(ParseCgroupBytes(bad), std::nullopt) << bad;
}

struct DirsCase {
    const char* name;
    const char* selfCgroup;
    const char* mountinfo;
    std::vector<CgroupDir> dirs;
};
void PrintTo(const DirsCase& c, std::ostream* os) { *os << c.name; }

class MemoryCgroupDirsTest : public ::testing::TestWithParam<DirsCase> {};

TEST_P(MemoryCgroupDirsTest, Texts) {
    EXPECT_EQ(MemoryCgroupDirs(GetParam().selfCgroup, GetParam().mountinfo), GetParam().dirs);
}

constexpr const char* kV1Mounts =
    "25 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n"
    "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n"
    "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryCgroupDirsTest,
    ::testing::Values(
        DirsCase{"Unified",
                 "0::/user.slice/user-1000.slice/session-2.scope\n",
                 "30 24 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
                 "rw,nsdelegate,memory_recursiveprot\n",
                 {{"/sys/fs/cgroup/user.slice/user-1000.slice/session-2.scope", "/sys/fs/cgroup", true}}},
        DirsCase{"UnifiedAtTheRoot", "0::/\n",
                 "30 24 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
                 {{"/sys/fs/cgroup", "/sys/fs/cgroup", true}}},
        DirsCase{"HybridBothHierarchies",
                 "5:cpu:/process_api/abc\n4:memory:/process_api/abc\n0::/\n", kV1Mounts,
                 {{"/sys/fs/cgroup/memory/process_api/abc", "/sys/fs/cgroup/memory", false},
                  {"/sys/fs/cgroup/unified", "/sys/fs/cgroup/unified", true}}},
        DirsCase{"JointControllers", "3:cpu,memory:/a\n",
                 "40 32 0:40 / /cg/cm rw - cgroup cgroup rw,cpu,memory\n",
                 {{"/cg/cm/a", "/cg/cm", false}}},
        DirsCase{"NoMemoryController", "3:cpu:/a\n", kV1Mounts, {}},
        DirsCase{"ContainerSeesItsOwnSubtree", "0::/docker/abc/sub\n",
                 "30 24 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
                 {{"/sys/fs/cgroup/sub", "/sys/fs/cgroup", true}}},
        DirsCase{"ContainerRootItself", "4:memory:/docker/abc\n",
                 "36 32 0:33 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n",
                 {{"/sys/fs/cgroup/memory", "/sys/fs/cgroup/memory", false}}},
        DirsCase{"OutsideTheMountedSubtree", "0::/docker/abcdef\n",
                 "30 24 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n", {}},
        DirsCase{"EscapedMountPoint", "0::/a\n",
                 "30 24 0:26 / /mnt/my\\040cgroups rw - cgroup2 cgroup2 rw\n",
                 {{"/mnt/my cgroups/a", "/mnt/my cgroups", true}}},
        DirsCase{"FirstMountOnly", "0::/a\n",
                 "30 24 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                 "31 24 0:26 / /elsewhere rw - cgroup2 cgroup2 rw\n",
                 {{"/sys/fs/cgroup/a", "/sys/fs/cgroup", true}}},
        DirsCase{"Garbage", "nonsense\n::\n", "short line\n- - -\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadMachineFigures, ThisMachine) {
    const auto f = ReadMachineFigures();
    ASSERT_TRUE(f.has_value());
    EXPECT_GT(f->memTotal, 0u);
    EXPECT_LE(f->memAvailable, f->memTotal);
    for (const auto& cg : f->cgroups) EXPECT_NE(cg.limit, UINT64_MAX);
}

// ---- The real source -------------------------------------------------------------------

std::size_t ResidentBytes() {
    std::ifstream in("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    in >> size >> resident;
    return resident * kPage;
}

// Pages of [data, data + size) that are not in physical memory; -1 when not mapped.
long NonResidentPages(const void* data, std::size_t size) {
    std::vector<unsigned char> vec((size + kPage - 1) / kPage);
    if (::mincore(const_cast<void*>(data), size, vec.data()) != 0) return -1;
    long missing = 0;
    for (unsigned char v : vec) missing += (v & 1) ? 0 : 1;
    return missing;
}

bool AllZero(const Block& b) {
    const auto* p = static_cast<const unsigned char*>(b.data);
    for (std::size_t i = 0; i < b.size; ++i)
        if (p[i] != 0) return false;
    return true;
}

// This machine's own figures, so that a small test machine refuses rather than runs short.
MappedBlockSource::Options Real(bool kernelPopulate = true) {
    MappedBlockSource::Options o;
    o.kernelPopulate = kernelPopulate;
    return o;
}

// A machine with memory to spare, where something else is to refuse.
MappedBlockSource::Options Roomy() {
    MappedBlockSource::Options o;
    o.figures = [] { return MachineFigures{64 * GiB, 64 * GiB, 0, {}}; };
    return o;
}

struct TakeCase {
    bool kernelPopulate;
    std::size_t size;
};
void PrintTo(const TakeCase& c, std::ostream* os) {
    *os << (c.kernelPopulate ? "kernel, " : "touched, ") << c.size;
}

class TakeTest : public ::testing::TestWithParam<TakeCase> {};

TEST_P(TakeTest, EveryPageResidentAndZero) {
    MappedBlockSource source(Real(GetParam().kernelPopulate));
    const auto block = source.Take(GetParam().size);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->size, GetParam().size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block->data) % kPage, 0u);
    EXPECT_EQ(NonResidentPages(block->data, block->size), 0);
    EXPECT_TRUE(AllZero(*block));
    source.Release(*block);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TakeTest,
                         ::testing::Values(TakeCase{true, 1}, TakeCase{true, 4097},
                                           TakeCase{true, 24 * MiB + 123}, TakeCase{false, 1},
                                           TakeCase{false, 4097}, TakeCase{false, 24 * MiB + 123}),
                         [](const auto& info) {
                             return std::string(info.param.kernelPopulate ? "Kernel" : "Touched") +
                                    std::to_string(info.param.size);
                         });

TEST(MappedBlockSource, ReleaseGivesTheMemoryBack) {
    MappedBlockSource source(Real());
    const std::size_t size = 32 * MiB;
    const std::size_t before = ResidentBytes();
    const auto block = source.Take(size);
    ASSERT_TRUE(block.has_value());
    const std::size_t held = ResidentBytes();
    EXPECT_GE(held, before + size - size / 8);
    source.Release(*block);
    EXPECT_EQ(NonResidentPages(block->data, block->size), -1);
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_LE(ResidentBytes() + size - size / 8, held);
}

TEST(MappedBlockSource, RefusesNothingAndUnknownMachines) {
    MappedBlockSource source(Real());
    EXPECT_EQ(source.Take(0), std::nullopt);

    MappedBlockSource::Options blind;
    blind.figures = [] { return std::optional<MachineFigures>(); };
    MappedBlockSource unknown(blind);
    EXPECT_EQ(unknown.Take(1), std::nullopt);
}

// ---- The OOM mark, on the real file, in a child so the test process keeps its score ----

TEST(MappedBlockSource, MarksTheProcessWhileItHoldsALargeBlock) {
    const auto run = RunInChild([] {
        auto score = [] { return ReadFile("/proc/self/oom_score_adj"); };
        std::string r = score();
        MappedBlockSource source(Real());
        const auto tiny = source.Take(1);
        r += "|tiny " + score();
        const auto a = source.Take(4 * MiB);
        const auto b = source.Take(4 * MiB);
        r += "|held " + score();
        source.Release(*a);
        r += "|one left " + score();
        source.Release(*b);
        r += "|released " + score();
        source.Release(*tiny);
        return r;
    });
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    const std::string before = run.report.substr(0, run.report.find('|'));
    EXPECT_EQ(run.report, before + "|tiny " + before + "|held 1000\n|one left 1000\n|released " + before);
}

// ---- Refusals: the guard on a small machine, and a small address space -----------------

// Forgets the peak resident size, so that a later look shows whether any page was touched.
bool ForgetPeakResident() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return out.good();
}

// Runs the Clean command with the slider at amount, and tells what the user would notice.
std::string CleanWith(BlockSource& blocks, std::int32_t amount, fake::Sound& sound) {
    fake::Controls controls;
    controls.sl.SetValue(amount);
    fake::Process process(&sound);
    CleanOut clean(controls, blocks, sound, process);
    clean.CleanCommand();
    const auto size = clean.Block().Size();
    return "block " + (size ? std::to_string(*size) : std::string("none")) + ", beeps " +
           std::to_string(sound.beeps) + ", amount " + std::to_string(controls.sl.Value()) +
           (process.ended ? ", ended" : "");
}

constexpr std::int32_t kAmount48MiB = 41527;  // 50,330,725 bytes

struct SmallMachineCase {
    const char* name;
    MachineFigures figures;
    const char* outcome;
};
void PrintTo(const SmallMachineCase& c, std::ostream* os) { *os << c.name; }

class SmallMachineTest : public ::testing::TestWithParam<SmallMachineCase> {};

TEST_P(SmallMachineTest, RefusedBeforeAnyPageIsTouched) {
    MappedBlockSource::Options small;
    small.figures = [f = GetParam().figures] { return f; };
    MappedBlockSource source(small);
    fake::Sound sound;
    const bool watching = ForgetPeakResident();
    const std::size_t before = ResidentBytes();
    EXPECT_EQ(CleanWith(source, kAmount48MiB, sound), GetParam().outcome);
    if (watching) {
        EXPECT_LT(StatusBytes("VmHWM"), before + 8 * MiB);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmallMachineTest,
    ::testing::Values(
        // 32 MiB to spare: the 48 MiB block is refused, the one-byte block is not.
        SmallMachineCase{"Machine", {512 * MiB, 96 * MiB, 0, {}}, "block 1, beeps 1, amount 41527"},
        SmallMachineCase{"Cgroup", {16 * GiB, 12 * GiB, 0, {{256 * MiB, 150 * MiB}}},
                         "block 1, beeps 1, amount 41527"},
        // Nothing to spare at all: not even the one byte.
        SmallMachineCase{"Exhausted", {512 * MiB, 60 * MiB, 0, {}}, "block none, beeps 1, amount 41527"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MappedBlockSource, TheSmallMachineStillGetsWhatItCanSpare) {
    MappedBlockSource::Options small;
    small.figures = [] { return MachineFigures{512 * MiB, 96 * MiB, 0, {}}; };
    MappedBlockSource source(small);
    const auto block = source.Take(32 * MiB);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(NonResidentPages(block->data, block->size), 0);
    source.Release(*block);
    EXPECT_EQ(source.Take(32 * MiB + 1), std::nullopt);
}

// An address space only a little larger than what the process already has.
void LimitAddressSpace() {
    const rlimit limit{StatusBytes("VmSize") + 8 * MiB, StatusBytes("VmSize") + 8 * MiB};
    ::setrlimit(RLIMIT_AS, &limit);
}

constexpr std::int32_t kAmount24MiB = 20762;  // 25,163,545 bytes

TEST(MappedBlockSource, SmallAddressSpaceIsAQuietRefusal) {
    const auto run = RunInChild([] {
        const std::string scoreBefore = ReadFile("/proc/self/oom_score_adj");
        LimitAddressSpace();
        // The machine says yes, so only the address space can say no.
        MappedBlockSource source(Roomy());
        fake::Sound sound;
        std::string r = CleanWith(source, kAmount24MiB, sound);
        if (ReadFile("/proc/self/oom_score_adj") != scoreBefore) r += ", still marked";
        return r;
    });
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.report, "block 1, beeps 1, amount 20762");
    EXPECT_EQ(run.output, "");
}

TEST(MappedBlockSource, ExitUnderASmallAddressSpaceBeepsAndEnds) {
    // The real end of the program: nothing after it runs, so the beep tells its own story.
    struct PrintedBeep : Sound {
        void Beep() override { std::printf("beep"); }
    };
    const auto run = RunInChild([] {
        LimitAddressSpace();
        MappedBlockSource source(Roomy());
        PrintedBeep sound;
        fake::Controls controls;
        controls.sl.SetValue(kAmount24MiB);
        const auto process = MakeProcess();
        CleanOut clean(controls, source, sound, *process);
        clean.ExitCommand();
        return std::string("returned");
    });
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.report, "");
    EXPECT_EQ(run.output, "beep");
}

}  // namespace
}  // namespace ozm::platform
