// Where the memory cgroups are and what they leave, from texts and from trees of files made
// here; then the clean-out in real memory cgroups made here, with a neighbour (the hog) that
// writes a pattern and checks it at the end: the hog's data survives, nothing but a worker is
// ever killed, the program (the probe, or a child standing in for it) lives on, and the take is
// granted where the group can supply it without the out-of-memory killer and refused
// otherwise.
#include "platform/linux/cgroups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <linux/magic.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "core/cleanout.h"
#include "platform/linux/blocks.h"
#include "platform/linux/guard.h"
#include "platform/linux/kernel_files.h"
#include "tests/support/fakes.h"

namespace ozm::platform {

bool operator==(const CgroupDir& a, const CgroupDir& b) {
    return a.path == b.path && a.mountPoint == b.mountPoint && a.v2 == b.v2;
}
void PrintTo(const CgroupDir& d, std::ostream* os) {
    *os << (d.v2 ? "v2 " : "v1 ") << (d.path.empty() ? "(to be found)" : d.path) << " (" << d.mountPoint << ")";
}
bool operator==(const CgroupLevel& a, const CgroupLevel& b) {
    return a.limit == b.limit && a.usage == b.usage && a.inactiveFile == b.inactiveFile && a.throttle == b.throttle;
}
void PrintTo(const CgroupLevel& l, std::ostream* os) {
    *os << "{limit " << l.limit << ", usage " << l.usage << ", inactive " << l.inactiveFile << (l.throttle ? ", throttle}" : "}");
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

// memory.high throttles rather than refuses: the lower of it and memory.max is the level's
// limit, at every level, on v2 only.
TEST_F(Tree, TheLowerOfMaxAndHigh) {
    const struct {
        const char* max;   // nullptr: no such file
        const char* high;
        bool v2;
        std::vector<CgroupLevel> levels;
    } rows[] = {
        {"1073741824\n", "419430400\n", true, {{400 * MiB, 100 * MiB, 0, true}}},
        {"419430400\n", "1073741824\n", true, {{400 * MiB, 100 * MiB, 0}}},
        {"419430400\n", "419430400\n", true, {{400 * MiB, 100 * MiB, 0}}},
        {"419430400\n", "max\n", true, {{400 * MiB, 100 * MiB, 0}}},
        {"max\n", "419430400\n", true, {{400 * MiB, 100 * MiB, 0, true}}},
        {nullptr, "419430400\n", true, {{400 * MiB, 100 * MiB, 0, true}}},
        {"max\n", "garbage\n", true, {}},
        {"max\n", "max\n", true, {}},
        {"1073741824\n", "419430400\n", false, {{1 * GiB, 100 * MiB, 0}}},
    };
    for (const auto& row : rows) {
        std::filesystem::remove_all(root_);
        const char* limitFile = row.v2 ? "a/memory.max" : "a/memory.limit_in_bytes";
        if (row.max) Put(limitFile, row.max);
        Put("a/memory.high", row.high);
        Put(row.v2 ? "a/memory.current" : "a/memory.usage_in_bytes", "104857600\n");
        // The parent's throttle counts too: here it throttles nothing.
        Put("memory.high", "max\n");
        std::vector<CgroupLevel> levels;
        ReadCgroupLevels({Dir("a"), Dir(""), row.v2}, levels);
        EXPECT_EQ(levels, row.levels) << (row.max ? row.max : "(none)") << " " << row.high << (row.v2 ? " v2" : " v1");
    }
    // An ancestor's memory.high below the group's own limits.
    std::filesystem::remove_all(root_);
    Put("a/b/memory.max", "1073741824\n");
    Put("a/b/memory.high", "max\n");
    Put("a/b/memory.current", "104857600\n");
    Put("a/memory.max", "max\n");
    Put("a/memory.high", "314572800\n");
    Put("a/memory.current", "209715200\n");
    std::vector<CgroupLevel> levels;
    ReadCgroupLevels({Dir("a/b"), Dir(""), true}, levels);
    EXPECT_EQ(levels, (std::vector<CgroupLevel>{{1 * GiB, 100 * MiB, 0}, {300 * MiB, 200 * MiB, 0, true}}));
    EXPECT_EQ(LargestSafeBlock({16 * GiB, 12 * GiB, 0, levels}), 36 * MiB);
}

// memory.oom.group at any level from the group up, on v2; the root has no such file.
TEST_F(Tree, AGroupKillWithinReach) {
    const struct {
        const char* own;     // a/b/memory.oom.group; nullptr: no such file
        const char* parent;  // a/memory.oom.group
        bool v2;
        bool reaches;
    } rows[] = {
        {"0\n", "0\n", true, false},
        {"1\n", "0\n", true, true},
        {"0\n", "1\n", true, true},
        {nullptr, nullptr, true, false},
        {"garbage\n", "0\n", true, true},  // unreadable: taken as set
        {"1\n", "1\n", false, false},      // v1 kills one process at a time
    };
    for (const auto& row : rows) {
        std::filesystem::remove_all(root_);
        Put("a/b/cgroup.procs", "");
        if (row.own) Put("a/b/memory.oom.group", row.own);
        if (row.parent) Put("a/memory.oom.group", row.parent);
        EXPECT_EQ(GroupKillReaches({Dir("a/b"), Dir(""), row.v2}), row.reaches)
            << (row.own ? row.own : "(none)") << " " << (row.parent ? row.parent : "(none)") << (row.v2 ? " v2" : " v1");
    }
    // A sibling's setting is not within reach.
    std::filesystem::remove_all(root_);
    Put("a/b/memory.oom.group", "0\n");
    Put("a/c/memory.oom.group", "1\n");
    EXPECT_FALSE(GroupKillReaches({Dir("a/b"), Dir(""), true}));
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
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (std::vector<CgroupDir>{{Dir("v1/g"), Dir("v1"), false}, v2Named}));
    // A path the texts gave that is not there is looked for too.
    EXPECT_EQ(ResolveMemoryGroups({v1Stale}, 4242), (std::vector<CgroupDir>{{Dir("v1/g"), Dir("v1"), false}}));
    // Mounted but not found: unknown room, not no limit.
    EXPECT_EQ(ResolveMemoryGroups({v1Open}, 7), std::nullopt);
    EXPECT_EQ(ResolveMemoryGroups({noMemory}, 7), std::vector<CgroupDir>{});
}

// ---- A memory cgroup of the test's own ------------------------------------------------

class Group {
public:
    // Under the mounted memory hierarchy; nothing (and why) where none can be made here.
    static std::unique_ptr<Group> Make(std::size_t limit, std::string& why, bool v2Only = false) {
        const auto mounts = ReadWholeFile("/proc/self/mountinfo");
        const auto self = ReadWholeFile("/proc/self/cgroup");
        if (!mounts || !self) return why = "no /proc/self/mountinfo", nullptr;
        for (const CgroupDir& d : MemoryCgroupDirs(*self, *mounts)) {
            if (v2Only && !(d.v2 && HasMemoryController(d.mountPoint))) {
                if (why.empty()) why = "the memory controller is not on cgroup v2 here: memory.high and memory.oom.group are v2's";
                continue;
            }
            auto g = std::unique_ptr<Group>(new Group(d.mountPoint, d.v2));
            if (g->Create(limit, why)) return g;
        }
        if (why.empty()) why = "no memory cgroup hierarchy is mounted";
        return nullptr;
    }

    ~Group() {
        for (int i = 0; i < 100 && ::rmdir(dir_.c_str()) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    bool Join(pid_t pid) const { return WriteWholeFile(dir_ + "/cgroup.procs", std::to_string(pid)); }
    bool Set(const std::string& file, const std::string& value) const { return WriteWholeFile(dir_ + "/" + file, value); }
    const std::string& Dir() const { return dir_; }
    const std::string& Mount() const { return mount_; }
    // A group in which the out-of-memory killer may choose no one: cgroup v1 only.
    bool DisableOomKiller() const { return !v2_ && WriteWholeFile(dir_ + "/memory.oom_control", "1"); }

    std::uint64_t OomKills() const {
        const auto text = ReadWholeFile(dir_ + (v2_ ? "/memory.events" : "/memory.oom_control"));
        return text ? StatField(*text, "oom_kill").value_or(0) : 0;
    }

private:
    Group(std::string mount, bool v2) : mount_(std::move(mount)), v2_(v2) {}

    static bool HasMemoryController(const std::string& mount) {
        const auto text = ReadWholeFile(mount + "/cgroup.controllers");
        return text && (" " + *text).find(" memory") != std::string::npos;
    }

    bool Create(std::size_t limit, std::string& why) {
        static int serial = 0;
        dir_ = mount_ + "/ozm-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        if (::mkdir(dir_.c_str(), 0755) != 0) {
            why = "cannot make a group under " + mount_ + ": " + std::strerror(errno);
            return false;
        }
        if (v2_ && ::access((dir_ + "/memory.max").c_str(), F_OK) != 0)
            WriteWholeFile(mount_ + "/cgroup.subtree_control", "+memory");
        const std::string limitFile = dir_ + (v2_ ? "/memory.max" : "/memory.limit_in_bytes");
        if (!WriteWholeFile(limitFile, std::to_string(limit))) {
            why = "cannot limit " + dir_;
            ::rmdir(dir_.c_str());
            return false;
        }
        // Swap would let the group page out instead of meeting its limit.
        WriteWholeFile(dir_ + (v2_ ? "/memory.swap.max" : "/memory.swappiness"), "0");
        return true;
    }

    std::string mount_, dir_;
    bool v2_;
};

// ---- Children that talk in lines over pipes ------------------------------------------

class Child {
public:
    // Runs body(in, out) in a forked child that has joined the group first.
    template <typename Body>
    Child(const Group& group, Body body) {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(down[1]);
            ::close(up[0]);
            if (!group.Join(::getpid())) ::_exit(3);
            ::_exit(body(down[0], up[1]));
        }
        ::close(down[0]);
        ::close(up[1]);
        to_ = down[1];
        from_ = ::fdopen(up[0], "r");
    }
    ~Child() {
        Close();
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string Ask(const std::string& line) {
        const std::string l = line + "\n";
        if (::write(to_, l.data(), l.size()) != static_cast<ssize_t>(l.size())) return "(gone)";
        return Answer();
    }
    std::string Answer() {
        char buf[256];
        if (!from_ || !std::fgets(buf, sizeof buf, from_)) return "(gone)";
        std::string s = buf;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }
    bool Alive() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    pid_t Pid() const { return pid_; }
    // Ends its input and tells how it ended: "exit N" or "signal N".
    std::string End() {
        Close();
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return "lost";
        pid_ = -1;
        return WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                                 : "signal " + std::to_string(WTERMSIG(status));
    }

private:
    void Close() {
        if (to_ >= 0) ::close(to_);
        if (from_) std::fclose(from_);
        to_ = -1;
        from_ = nullptr;
    }
    pid_t pid_ = -1;
    int to_ = -1;
    FILE* from_ = nullptr;
};

// One line, without its '\n'.
bool ReadLine(FILE* in, std::string& line) {
    char buf[4096];
    if (!std::fgets(buf, sizeof buf, in)) return false;
    line = buf;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return true;
}

// The neighbour: "grow MIB" writes a pattern through that much more memory, "read PATH" reads
// a file through the page cache, "check" verifies every byte it wrote.
int HogMain(int in, int out) {
    FILE* cmds = ::fdopen(in, "r");
    std::vector<std::pair<std::uint64_t*, std::size_t>> chunks;
    const auto word = [](std::size_t chunk, std::size_t i) { return (chunk * 0x9E3779B97F4A7C15ull) ^ (i * 2654435761ull); };
    for (std::string line; ReadLine(cmds, line);) {
        std::istringstream words(line);
        std::string cmd, arg;
        words >> cmd >> arg;
        std::string reply = "ok";
        if (cmd == "grow") {
            const std::size_t n = std::stoull(arg) * MiB / 8;
            auto* p = static_cast<std::uint64_t*>(
                ::mmap(nullptr, n * 8, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
            for (std::size_t i = 0; i < n; ++i) p[i] = word(chunks.size(), i);
            chunks.push_back({p, n});
        } else if (cmd == "read") {
            const int fd = ::open(arg.c_str(), O_RDONLY);
            static char buf[1 << 20];
            while (fd >= 0 && ::read(fd, buf, sizeof buf) > 0) {
            }
            if (fd >= 0) ::close(fd);
        } else if (cmd == "check") {
            for (std::size_t c = 0; c < chunks.size(); ++c)
                for (std::size_t i = 0; i < chunks[c].second; ++i)
                    if (chunks[c].first[i] != word(c, i)) reply = "corrupt";
            if (reply == "ok") reply = "intact";
        }
        reply += "\n";
        if (::write(out, reply.data(), reply.size()) < 0) return 1;
    }
    return 0;
}

// The block probe of this build, in the group; with a cgroup namespace of its own it sees
// the inherited mount's root as "/..".
std::function<int(int, int)> Probe(bool ownNamespace) {
    return [ownNamespace](int in, int out) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        if (ownNamespace && ::unshare(CLONE_NEWCGROUP) != 0) return 4;
        ::execl(OZM_BLOCK_PROBE, OZM_BLOCK_PROBE, static_cast<char*>(nullptr));
        return 5;
    };
}

// A take through the real source in a child standing in for the program, resting after each
// slice so that a neighbour can grow meanwhile.
std::function<int(int, int)> PacedTake(std::size_t size, unsigned pauseMs) {
    return [=](int in, int out) {
        FILE* cmds = ::fdopen(in, "r");
        std::string line;
        if (!ReadLine(cmds, line)) return 1;
        MappedBlockSource::Options o;
        o.worker = OZM_TEST_WORKER;
        o.pauseMs = pauseMs;
        MappedBlockSource source(o);
        auto block = source.Take(size);
        block.Release();
        const std::string reply = block ? "+\n" : "-\n";
        return ::write(out, reply.data(), reply.size()) < 0 ? 1 : 0;
    };
}

class CgroupClean : public ::testing::Test {
protected:
    virtual bool V2Only() const { return false; }
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);  // a child that died early shows as "(gone)", not as our end
        if (::geteuid() != 0) GTEST_SKIP() << "memory cgroups need root to be made";
        std::string why;
        group_ = Group::Make(600 * MiB, why, V2Only());
        if (!group_) GTEST_SKIP() << why;
        hog_ = std::make_unique<Child>(*group_, HogMain);
    }
    void TearDown() override {
        if (hog_) {
            EXPECT_EQ(hog_->Ask("check"), "intact") << "the neighbour's data";
            EXPECT_EQ(hog_->End(), "exit 0") << "the neighbour";
        }
        hog_.reset();
        group_.reset();
        ::unlink(kCacheFile);
    }
    void Grow(int mib) { ASSERT_EQ(hog_->Ask("grow " + std::to_string(mib)), "ok"); }
    // A file of that many MiB read by the neighbour, its cache charged to the group; false where
    // the build folder is on tmpfs, which has no file cache.
    bool Cache(int mib) {
        struct statfs fs {};
        if (::statfs(".", &fs) == 0 && fs.f_type == TMPFS_MAGIC) return false;
        {
            std::ofstream file(kCacheFile, std::ios::binary);
            const std::vector<char> chunk(MiB, 'c');
            for (int i = 0; i < mib; ++i) file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
        const int fd = ::open(kCacheFile, O_RDONLY);
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);  // so the hog's read charges it to the group
        ::close(fd);
        EXPECT_EQ(hog_->Ask(std::string("read ") + kCacheFile), "ok");
        return true;
    }
    static constexpr const char* kCacheFile = "ozm-cgroup-cache.bin";
    void Tell(const std::string& what) const {
        std::printf("cgroup case %s: %s; OOM kills %llu\n", ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                    what.c_str(), static_cast<unsigned long long>(group_->OomKills()));
    }

    std::unique_ptr<Group> group_;
    std::unique_ptr<Child> hog_;
};

std::string MiBLine(int mib) { return std::to_string(static_cast<std::size_t>(mib) * MiB); }
std::string Answer(int mib, char sign) { return MiBLine(mib) + '\t' + sign; }

TEST_F(CgroupClean, PlainGrant) {
    Grow(100);
    Child probe(*group_, Probe(false));
    EXPECT_EQ(probe.Ask(MiBLine(200)), Answer(200, '+'));
    EXPECT_EQ(probe.End(), "exit 0");
    Tell("hog 100 MiB, asked 200 MiB: granted");
    EXPECT_EQ(group_->OomKills(), 0u);
}

TEST_F(CgroupClean, PlainRefusal) {
    Grow(300);
    Child probe(*group_, Probe(false));
    EXPECT_EQ(probe.Ask(MiBLine(300)), Answer(300, '-'));
    EXPECT_EQ(probe.End(), "exit 0");
    Tell("hog 300 MiB, asked 300 MiB: refused");
    EXPECT_EQ(group_->OomKills(), 0u);
}

// Clean file cache is room: the kernel drops it before it kills anyone.
TEST_F(CgroupClean, FileCacheCountsAsRoom) {
    if (!Cache(345)) GTEST_SKIP() << "the build folder is on tmpfs: no file cache";
    Grow(150);
    Child probe(*group_, Probe(false));
    for (int mib : {50, 100, 200}) EXPECT_EQ(probe.Ask(MiBLine(mib)), Answer(mib, '+'));
    EXPECT_EQ(probe.End(), "exit 0");
    Tell("345 MiB file cache and hog 150 MiB, asked 50, 100, 200 MiB: granted");
    EXPECT_EQ(group_->OomKills(), 0u);
}

// Inside its own cgroup namespace the probe still finds its group's limit.
bool CanMakeCgroupNamespace() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(::unshare(CLONE_NEWCGROUP) == 0 ? 0 : 1);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(CgroupClean, InACgroupNamespace) {
    if (!CanMakeCgroupNamespace()) GTEST_SKIP() << "no cgroup namespace can be made here";
    Grow(360);
    Child probe(*group_, Probe(true));
    EXPECT_EQ(probe.Ask(MiBLine(100)), Answer(100, '+'));
    EXPECT_EQ(probe.Ask(MiBLine(200)), Answer(200, '-'));
    EXPECT_EQ(probe.End(), "exit 0");
    Tell("hog 360 MiB, probe in a cgroup namespace, asked 100 then 200 MiB: granted, refused");
    EXPECT_EQ(group_->OomKills(), 0u);
}

// The neighbour grows by 200 MiB while 220 MiB are written: the worker is stopped once its
// first slice is in, the neighbour grows, and the worker's next look must see it.
TEST_F(CgroupClean, NeighbourGrowsMeanwhile) {
    using namespace std::chrono_literals;
    Grow(250);
    Child take(*group_, PacedTake(220 * MiB, 40));
    ASSERT_TRUE(take.Alive());
    std::string answer;
    std::thread start([&] { answer = take.Ask("go"); });
    pid_t worker = -1;
    const bool seen = ozm::testing::Within(10s, [&] {
        for (pid_t pid : ozm::testing::Children(take.Pid()))
            if (ozm::testing::ResidentOf(pid) >= 8 * MiB) worker = pid;
        return worker > 0;
    });
    if (seen) {
        ::kill(worker, SIGSTOP);
        ozm::testing::Within(5s, [&] { return ozm::testing::State(worker) == 'T'; });
        Grow(200);
        ::kill(worker, SIGCONT);
    }
    start.join();
    ASSERT_TRUE(seen) << "the worker was not seen writing";
    EXPECT_EQ(answer, "-");
    Tell("hog 250 MiB growing by 200 MiB, asked 220 MiB: refused");
    EXPECT_EQ(take.End(), "exit 0");
    EXPECT_EQ(group_->OomKills(), 0u);
}

// Two clean-outs of 220 MiB at once where only one fits.
TEST_F(CgroupClean, TwoCleanOutsAtOnce) {
    Grow(200);
    Child a(*group_, PacedTake(220 * MiB, 20)), b(*group_, PacedTake(220 * MiB, 20));
    std::string ra, rb;
    std::thread ta([&] { ra = a.Ask("go"); });
    rb = b.Ask("go");
    ta.join();
    EXPECT_TRUE(ra == "-" || rb == "-") << ra << " " << rb;
    EXPECT_EQ(a.End(), "exit 0");
    EXPECT_EQ(b.End(), "exit 0");
    Tell("hog 200 MiB, asked 220 MiB twice at once: " + ra + " " + rb);
    EXPECT_EQ(group_->OomKills(), 0u);
}

// Where the kernel must kill while a block is held, the worker is its choice, not the probe
// and not the neighbour; the probe releases the dead worker's block and goes on.
TEST_F(CgroupClean, TheWorkerIsTheOnlyVictim) {
    Grow(100);
    Child probe(*group_, Probe(false));
    EXPECT_EQ(probe.Ask("hold " + MiBLine(300)), Answer(300, '+'));
    Grow(250);
    EXPECT_EQ(probe.Ask(MiBLine(1)), Answer(1, '+'));
    EXPECT_EQ(probe.End(), "exit 0");
    Tell("hog 100 MiB, held 300 MiB, hog grew by 250 MiB: the worker killed");
    EXPECT_EQ(group_->OomKills(), 1u);
}

// ---- Controls only cgroup v2 has ------------------------------------------------------

class CgroupV2Clean : public CgroupClean {
protected:
    bool V2Only() const override { return true; }
};

std::string Timed(Child& probe, const std::string& line, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    std::string answer = probe.Ask(line);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return answer;
}

// Above memory.high the kernel throttles instead of refusing: a block that passes it is
// refused at once, one below it granted, and the kernel never has to kill. The times are
// printed, not judged: they belong to the machine.
TEST_F(CgroupV2Clean, MemoryHighBelowTheBlock) {
    ASSERT_TRUE(group_->Set("memory.high", std::to_string(200 * MiB)));
    Grow(50);
    Child probe(*group_, Probe(false));
    double refused = 0, granted = 0;
    EXPECT_EQ(Timed(probe, MiBLine(300), refused), Answer(300, '-'));
    EXPECT_EQ(Timed(probe, MiBLine(64), granted), Answer(64, '+'));
    EXPECT_EQ(probe.End(), "exit 0");
    char what[160];
    std::snprintf(what, sizeof what, "high 200 MiB, hog 50 MiB: 300 MiB refused in %.3f s, 64 MiB granted in %.3f s",
                  refused, granted);
    Tell(what);
    EXPECT_EQ(group_->OomKills(), 0u);
}

// Past memory.high the kernel lets the block's own writing through and reclaims the cache
// behind it, so usage stands above the throttle at the looks: the cache is room here as under
// memory.max (the group's memory.max is 600 MiB). 400 MiB pass the throttle after 167 MiB
// and fit with some 35 MiB to spare.
TEST_F(CgroupV2Clean, FileCacheCountsAsRoomUnderMemoryHigh) {
    ASSERT_TRUE(group_->Set("memory.high", std::to_string(512 * MiB)));
    if (!Cache(345)) GTEST_SKIP() << "the build folder is on tmpfs: no file cache";
    Child probe(*group_, Probe(false));
    for (int mib : {400, 240, 100}) EXPECT_EQ(probe.Ask(MiBLine(mib)), Answer(mib, '+'));
    EXPECT_EQ(probe.End(), "exit 0");
    Tell("high 512 MiB, 345 MiB file cache, asked 400, 240 then 100 MiB: granted");
    EXPECT_EQ(group_->OomKills(), 0u);
}

// With memory.oom.group set, the out-of-memory killer's choice of the worker would end the
// whole group, the program too: the worker takes nothing there, while a block of a page, which
// the program takes itself, is still granted. The neighbour then grows to where the held
// block would have brought the killer, and the program lives on.
TEST_F(CgroupV2Clean, AGroupKillWouldReachTheProgram) {
    ASSERT_TRUE(group_->Set("memory.oom.group", "1"));
    Grow(100);
    Child probe(*group_, Probe(false));
    EXPECT_EQ(probe.Ask("hold " + MiBLine(300)), Answer(300, '-'));
    Grow(250);
    EXPECT_EQ(probe.Ask("4096"), "4096\t+");
    EXPECT_TRUE(probe.Alive());
    EXPECT_EQ(probe.End(), "exit 0");
    Tell("memory.oom.group 1, hog 100 MiB, asked to hold 300 MiB: refused; hog grew by 250 MiB");
    EXPECT_EQ(group_->OomKills(), 0u);
}

// ---- A block the kernel refuses part-way ------------------------------------------------

// The worker of this build, standing by with one writing thread, sent `input`: what it answers
// within the limit, or "(no answer)". It is killed then, whatever it is doing.
std::string WorkerAnswer(const std::string& input, std::chrono::milliseconds limit) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return "(no pipe)";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::execl(OZM_TEST_WORKER, OZM_TEST_WORKER, "--threads", "1", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    std::string answer = "(no answer)";
    if (::write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size())) {
        pollfd p{out[0], POLLIN, 0};
        char c;
        if (::poll(&p, 1, static_cast<int>(limit.count())) == 1 && ::read(out[0], &c, 1) == 1) answer = std::string(1, c);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ::close(in[1]);
    ::close(out[0]);
    return answer;
}

// The clean-out where its group's limit lies above the cgroup namespace it runs in, out of its
// sight (the hierarchy is mounted from the namespace's own root, as in a container), and where the out-of-memory killer may choose no one: the kernel refuses the slice
// that passes the limit. The worker answers '-', and the clean-out sounds the error sound. One
// thread writes: at such a limit anything that faults a page in waits for memory, as another
// thread's look may before the block is given back (the program's deadline ends that wait).
TEST(CgroupPopulate, ASliceTheKernelRefusesIsARefusedBlock) {
    if (::geteuid() != 0) GTEST_SKIP() << "memory cgroups need root to be made";
#if defined(__SANITIZE_ADDRESS__)
    // At the limit, with no one to kill, whatever faults a page in waits for memory; the
    // sanitizer's runtime does between the refusal and the worker's giving its block back.
    GTEST_SKIP() << "under AddressSanitizer the worker's own runtime waits at the group's limit";
#endif
    std::string why;
    const auto outer = Group::Make(64 * MiB, why);
    if (!outer) GTEST_SKIP() << why;
    if (!outer->DisableOomKiller()) GTEST_SKIP() << "no group here can keep the out-of-memory killer off (cgroup v2)";
    const std::string inner = outer->Dir() + "/inner", mount = outer->Mount();
    ASSERT_EQ(::mkdir(inner.c_str(), 0755), 0);
    const auto run = ozm::testing::RunInChild([&]() -> std::string {
        if (!WriteWholeFile(inner + "/cgroup.procs", std::to_string(::getpid()))) return "cannot join";
        if (::unshare(CLONE_NEWCGROUP | CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(inner.c_str(), mount.c_str(), nullptr, MS_BIND, nullptr) != 0)
            return "skip";
        // The worker itself first: its own answer, within ten seconds.
        const std::string answer = WorkerAnswer("134218093\n", std::chrono::seconds(10));
        MappedBlockSource::Options o;
        o.worker = OZM_TEST_WORKER;
        o.threads = 1;
        MappedBlockSource source(o);
        source.GetReady();
        fake::Controls controls;
        controls.sl.SetMax(2077152);
        controls.sl.SetValue(110741);  // the same 134,218,093 bytes
        fake::Sound sound;
        fake::Process process(&sound);
        CleanOut clean(controls, source, sound, process);
        clean.CleanCommand();
        return answer + ", " + sound.last + " sound";
    });
    ::rmdir(inner.c_str());
    if (run.report == "skip") GTEST_SKIP() << "no cgroup namespace with a mount of its own here";
    EXPECT_EQ(run.report, "-, error sound") << run.output;
    EXPECT_EQ(outer->OomKills(), 0u);
}

}  // namespace
}  // namespace ozm::platform
