#include "platform/linux/cgroups.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/linux/guard.h"

namespace ozm::platform {

bool operator==(const CgroupDir& a, const CgroupDir& b) {
    return a.path == b.path && a.mountPoint == b.mountPoint && a.v2 == b.v2;
}
void PrintTo(const CgroupDir& d, std::ostream* os) {
    *os << (d.v2 ? "v2 " : "v1 ") << (d.path.empty() ? "(to be found)" : d.path) << " (" << d.mountPoint << ")";
}
bool operator==(const CgroupLevel& a, const CgroupLevel& b) {
    return a.limit == b.limit && a.usage == b.usage && a.inactiveFile == b.inactiveFile;
}
void PrintTo(const CgroupLevel& l, std::ostream* os) {
    *os << "{limit " << l.limit << ", usage " << l.usage << ", inactive " << l.inactiveFile << "}";
}

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::uint64_t GiB = 1024 * MiB;

TEST(ParseCgroupBytes, NumbersAndMax) {
    EXPECT_EQ(ParseCgroupBytes("max\n"), UINT64_MAX);
    EXPECT_EQ(ParseCgroupBytes("536870912\n"), 536870912u);
    EXPECT_EQ(ParseCgroupBytes("9223372036854771712\n"), 9223372036854771712ull);
    for (const char* bad : {"", "\n", "-1\n", "12 34\n", "1e9\n", "18446744073709551616\n", "maximum\n"})
        EXPECT_EQ(ParseCgroupBytes(bad), std::nullopt) << bad;
}

TEST(StatField, NamedLineOnly) {
    const char* stat = "cache 100\ninactive_file_x 1\ntotal_inactive_file 4096\ninactive_file 8192\nbad x\n";
    EXPECT_EQ(StatField(stat, "inactive_file"), 8192u);
    EXPECT_EQ(StatField(stat, "total_inactive_file"), 4096u);
    EXPECT_EQ(StatField(stat, "active_file"), std::nullopt);
    EXPECT_EQ(StatField(stat, "bad"), std::nullopt);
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
        // Mounted, but no group named: still to be found, never taken as unlimited.
        DirsCase{"NoMemoryLine", "3:cpu:/a\n", kV1Mounts,
                 {{"", "/sys/fs/cgroup/memory", false}, {"", "/sys/fs/cgroup/unified", true}}},
        DirsCase{"NoMemoryMounted", "4:memory:/a\n0::/\n",
                 "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime - cgroup cgroup rw,cpu\n", {}},
        // unshare -C inside a group: the inherited mount's root lies above the namespace's.
        DirsCase{"NamespaceWithInheritedMount", "4:memory:/\n",
                 "36 32 0:33 /.. /sys/fs/cgroup/memory rw,relatime - cgroup cgroup rw,memory\n",
                 {{"", "/sys/fs/cgroup/memory", false}}},
        DirsCase{"ContainerSeesItsOwnSubtree", "0::/docker/abc/sub\n",
                 "30 24 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
                 {{"/sys/fs/cgroup/sub", "/sys/fs/cgroup", true}}},
        DirsCase{"ContainerRootItself", "4:memory:/docker/abc\n",
                 "36 32 0:33 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n",
                 {{"/sys/fs/cgroup/memory", "/sys/fs/cgroup/memory", false}}},
        DirsCase{"OutsideTheMountedSubtree", "0::/docker/abcdef\n",
                 "30 24 0:26 /docker/abc /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n",
                 {{"", "/sys/fs/cgroup", true}}},
        DirsCase{"EscapedMountPoint", "0::/a\n",
                 "30 24 0:26 / /mnt/my\\040cgroups rw - cgroup2 cgroup2 rw\n",
                 {{"/mnt/my cgroups/a", "/mnt/my cgroups", true}}},
        DirsCase{"EscapeEndsTheMountPoint", "0::/a\n",
                 "30 24 0:26 / /mnt/cg\\040 rw - cgroup2 cgroup2 rw\n",
                 {{"/mnt/cg /a", "/mnt/cg ", true}}},
        DirsCase{"FirstMountOnly", "0::/a\n",
                 "30 24 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"
                 "31 24 0:26 / /elsewhere rw - cgroup2 cgroup2 rw\n",
                 {{"/sys/fs/cgroup/a", "/sys/fs/cgroup", true}}},
        DirsCase{"Garbage", "nonsense\n::\n", "short line\n- - -\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- On a tree of cgroup files made for the test ----------------------------------------

class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/ozm-cgroups-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Writes the file (and its folders) under the tree; returns the tree's path of a folder.
    std::string Put(const std::string& rel, const std::string& text) {
        const std::filesystem::path p = root_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
        return p.parent_path().string();
    }
    std::string Dir(const std::string& rel) const { return rel.empty() ? root_.string() : (root_ / rel).string(); }

    std::filesystem::path root_;
};

constexpr const char* kV1Unlimited = "9223372036854771712\n";

TEST_F(Tree, EveryLimitedLevelUpToTheMount) {
    Put("a/b/memory.limit_in_bytes", "1073741824\n");
    Put("a/b/memory.usage_in_bytes", "104857600\n");
    Put("a/b/memory.stat", "cache 0\ntotal_inactive_file 0\n");
    Put("a/memory.limit_in_bytes", "629145600\n");
    Put("a/memory.usage_in_bytes", "524288000\n");
    Put("a/memory.stat", "inactive_file 1\ntotal_inactive_file 52428800\n");
    Put("memory.limit_in_bytes", kV1Unlimited);
    Put("memory.usage_in_bytes", "2147483648\n");
    std::vector<CgroupLevel> levels;
    ReadCgroupLevels({Dir("a/b"), Dir(""), false}, levels);
    // v1's "no limit" at the top is no level at all.
    EXPECT_EQ(levels, (std::vector<CgroupLevel>{{1 * GiB, 100 * MiB, 0}, {600 * MiB, 500 * MiB, 50 * MiB}}));
    // The parent is the tighter: 600 - (500 - 50) - 64 MiB.
    EXPECT_EQ(LargestSafeBlock({16 * GiB, 12 * GiB, 0, levels}), 86 * MiB);
}

TEST_F(Tree, AnUnreadableUsageLeavesNoRoom) {
    Put("a/b/memory.limit_in_bytes", "1073741824\n");
    Put("a/b/memory.usage_in_bytes", "104857600\n");
    Put("a/memory.limit_in_bytes", "629145600\n");
    Put("a/memory.usage_in_bytes", "garbage\n");
    std::vector<CgroupLevel> levels;
    ReadCgroupLevels({Dir("a/b"), Dir(""), false}, levels);
    EXPECT_EQ(levels, (std::vector<CgroupLevel>{{1 * GiB, 100 * MiB, 0}, {600 * MiB, 600 * MiB, 0}}));
    EXPECT_EQ(LargestSafeBlock({16 * GiB, 12 * GiB, 0, levels}), 0u);
}

TEST_F(Tree, Version2Files) {
    Put("a/memory.max", "max\n");
    Put("a/memory.current", "1\n");
    Put("memory.max", "629145600\n");
    Put("memory.current", "524288000\n");
    Put("memory.stat", "total_inactive_file 1\ninactive_file 104857600\n");
    std::vector<CgroupLevel> levels;
    ReadCgroupLevels({Dir("a"), Dir(""), true}, levels);
    EXPECT_EQ(levels, (std::vector<CgroupLevel>{{600 * MiB, 500 * MiB, 100 * MiB}}));
}

TEST_F(Tree, FindsTheGroupThatListsThePid) {
    // Whole lines only: 4242 is not in "14242", nor 42 in "424".
    Put("cgroup.procs", "1\n14242\n");
    Put("x/cgroup.procs", "");
    Put("x/y/cgroup.procs", "12\n4242\n");
    Put("z/cgroup.procs", "424\n42\n");
    EXPECT_EQ(FindGroupOf(Dir(""), 4242), Dir("x/y"));
    EXPECT_EQ(FindGroupOf(Dir(""), 42), Dir("z"));
    EXPECT_EQ(FindGroupOf(Dir(""), 1), Dir(""));
    EXPECT_EQ(FindGroupOf(Dir(""), 7), std::nullopt);
}

TEST_F(Tree, ResolvesOrRefuses) {
    Put("v1/cgroup.procs", "1\n");
    Put("v1/g/cgroup.procs", "4242\n");
    Put("v2/cgroup.controllers", "cpu io memory pids\n");
    Put("v2/s/cgroup.procs", "4242\n");
    Put("nomem/cgroup.controllers", "cpu pids\n");
    const CgroupDir v1Open{"", Dir("v1"), false}, v2Named{Dir("v2/s"), Dir("v2"), true};
    const CgroupDir noMemory{"", Dir("nomem"), true}, v1Stale{Dir("v1/gone"), Dir("v1"), false};

    const auto found = ResolveMemoryGroups({v1Open, v2Named, noMemory}, 4242);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, (std::vector<CgroupDir>{{Dir("v1/g"), Dir("v1"), false}, v2Named}));
    // A path the texts gave that is not there is looked for too.
    EXPECT_EQ(ResolveMemoryGroups({v1Stale}, 4242), (std::vector<CgroupDir>{{Dir("v1/g"), Dir("v1"), false}}));
    // Mounted but not found: unknown room, not no limit.
    EXPECT_EQ(ResolveMemoryGroups({v1Open}, 7), std::nullopt);
    EXPECT_EQ(ResolveMemoryGroups({noMemory}, 7), std::vector<CgroupDir>{});
}

}  // namespace
}  // namespace ozm::platform
