// The clean-out in memory cgroups made here, with a neighbour (the hog) that writes a pattern
// and checks it at the end: the hog's data survives, nothing but a worker is ever killed, the
// program (the probe, or a child standing in for it) lives on, and the take is granted where
// the group can supply it without the out-of-memory killer and refused otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/blocks.h"
#include "platform/linux/cgroups.h"
#include "platform/linux/kernel_files.h"

namespace ozm::platform {
namespace {

constexpr std::size_t MiB = 1024 * 1024;

// ---- A memory cgroup of the test's own ------------------------------------------------

class Group {
public:
    // Under the mounted memory hierarchy; nothing (and why) where none can be made here.
    static std::unique_ptr<Group> Make(std::size_t limit, std::string& why) {
        const auto mounts = ReadWholeFile("/proc/self/mountinfo");
        const auto self = ReadWholeFile("/proc/self/cgroup");
        if (!mounts || !self) return why = "no /proc/self/mountinfo", nullptr;
        for (const CgroupDir& d : MemoryCgroupDirs(*self, *mounts)) {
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

    std::uint64_t OomKills() const {
        const auto text = ReadWholeFile(dir_ + (v2_ ? "/memory.events" : "/memory.oom_control"));
        return text ? StatField(*text, "oom_kill").value_or(0) : 0;
    }

private:
    Group(std::string mount, bool v2) : mount_(std::move(mount)), v2_(v2) {}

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
        const auto block = source.Take(size);
        if (block) source.Release(*block);
        const std::string reply = block ? "+\n" : "-\n";
        return ::write(out, reply.data(), reply.size()) < 0 ? 1 : 0;
    };
}

class CgroupClean : public ::testing::Test {
protected:
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);  // a child that died early shows as "(gone)", not as our end
        if (::geteuid() != 0) GTEST_SKIP() << "memory cgroups need root to be made";
        std::string why;
        group_ = Group::Make(600 * MiB, why);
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
    }
    void Grow(int mib) { ASSERT_EQ(hog_->Ask("grow " + std::to_string(mib)), "ok"); }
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
    const std::string path = "ozm-cgroup-cache.bin";
    struct statfs fs {};
    if (::statfs(".", &fs) == 0 && fs.f_type == TMPFS_MAGIC) GTEST_SKIP() << "the build folder is on tmpfs: no file cache";
    {
        std::ofstream file(path, std::ios::binary);
        const std::vector<char> chunk(MiB, 'c');
        for (int i = 0; i < 345; ++i) file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);  // so the hog's read charges it to the group
    ::close(fd);
    EXPECT_EQ(hog_->Ask("read " + path), "ok");
    Grow(150);
    Child probe(*group_, Probe(false));
    for (int mib : {50, 100, 200}) EXPECT_EQ(probe.Ask(MiBLine(mib)), Answer(mib, '+'));
    EXPECT_EQ(probe.End(), "exit 0");
    ::unlink(path.c_str());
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

// The neighbour grows by 200 MiB while 220 MiB are written.
TEST_F(CgroupClean, NeighbourGrowsMeanwhile) {
    Grow(250);
    Child take(*group_, PacedTake(220 * MiB, 40));
    ASSERT_TRUE(take.Alive());
    std::string answer;
    std::thread start([&] { answer = take.Ask("go"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Grow(200);
    start.join();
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

}  // namespace
}  // namespace ozm::platform
