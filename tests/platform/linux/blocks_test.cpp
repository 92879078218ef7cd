#include "platform/linux/blocks.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "core/cleanout.h"
#include "platform/linux/cgroups.h"
#include "platform/linux/kernel_files.h"
#include "platform/linux/populate.h"
#include "platform/platform.h"
#include "tests/support/fakes.h"

namespace ozm::platform {
namespace {

using ozm::testing::Children;
using ozm::testing::DoneWith;
using ozm::testing::Gone;
using ozm::testing::InPidNamespace;
using ozm::testing::StartStrangerAt;
using ozm::testing::ReadFile;
using ozm::testing::ResidentOf;
using ozm::testing::RunInChild;
using ozm::testing::State;
using ozm::testing::StatusBytes;
using ozm::testing::Within;

using namespace std::chrono_literals;

constexpr std::size_t MiB = 1024 * 1024;
const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));

// The worker of this build; it checks every page resident and zero before it says yes.
MappedBlockSource::Options Worker(bool kernelPopulate = true) {
    MappedBlockSource::Options o;
    o.worker = OZM_TEST_WORKER;
    o.verify = true;
    o.kernelPopulate = kernelPopulate;
    return o;
}

std::string OomScoreAdj(const std::string& pid = "self") {
    return ReadFile(("/proc/" + pid + "/oom_score_adj").c_str());
}

struct TakeCase {
    bool kernelPopulate;
    std::size_t size;
};
void PrintTo(const TakeCase& c, std::ostream* os) { *os << (c.kernelPopulate ? "kernel, " : "touched, ") << c.size; }

class TakeTest : public ::testing::TestWithParam<TakeCase> {};

// A page or less in the program itself; more in the worker standing by, which holds it
// resident, marked as the OOM killer's first choice while the program keeps its own score.
// None stands by before the program is ready for it. Release ends it and another stands by,
// holding nothing; none is left once the source goes.
TEST_P(TakeTest, EveryPageResidentAndZeroWhileHeld) {
    std::vector<pid_t> after;
    {
        MappedBlockSource source(Worker(GetParam().kernelPopulate));
        EXPECT_TRUE(Children().empty());
        source.GetReady();
        const std::string ownScore = OomScoreAdj();
        const auto standing = Children();
        ASSERT_EQ(standing.size(), 1u);
        auto block = source.Take(GetParam().size);
        ASSERT_TRUE(block);
        EXPECT_EQ(block.Size(), GetParam().size);
        EXPECT_EQ(Children(), standing);
        if (GetParam().size <= kPage) {
            EXPECT_TRUE(ResidentAndZero(source.Data(block), block.Size()));
            EXPECT_LT(ResidentOf(standing[0]), 16 * MiB);
        } else {
            EXPECT_GE(ResidentOf(standing[0]), GetParam().size);
            EXPECT_EQ(OomScoreAdj(std::to_string(standing[0])), "1000\n");
        }
        EXPECT_EQ(OomScoreAdj(), ownScore);
        block.Release();
        after = Children();
        ASSERT_EQ(after.size(), 1u);
        if (GetParam().size > kPage) {
            EXPECT_NE(after[0], standing[0]);
        }
        EXPECT_LT(ResidentOf(after[0]), 16 * MiB);
    }
    EXPECT_TRUE(Children().empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, TakeTest,
                         ::testing::Values(TakeCase{true, 1}, TakeCase{true, 4097},
                                           TakeCase{true, 24 * MiB + 123}, TakeCase{false, 1},
                                           TakeCase{false, 4097}, TakeCase{false, 24 * MiB + 123}),
                         [](const auto& info) {
                             return std::string(info.param.kernelPopulate ? "Kernel" : "Touched") +
                                    std::to_string(info.param.size);
                         });

TEST(MappedBlockSource, NoWorkerOrADeadOneIsARefusal) {
    EXPECT_FALSE(MappedBlockSource(Worker()).Take(0));
    for (const char* worker : {"", "/nonexistent/ozmirel-worker", "/bin/false", "/bin/true"}) {
        {
            auto o = Worker();
            o.worker = worker;
            MappedBlockSource source(o);
            EXPECT_FALSE(source.Take(8 * MiB)) << worker;
            EXPECT_FALSE(source.Take(8 * MiB)) << worker;
            // A block the program takes itself does not need the worker.
            auto tiny = source.Take(1);
            ASSERT_TRUE(tiny) << worker;
            tiny.Release();
        }
        EXPECT_TRUE(Children().empty()) << worker;
    }
}

// A block is its holder's to give back, once: a moved-from one gives nothing back, a second
// release does nothing, and one that goes gives itself back. Only its own source sees its bytes.
TEST(MappedBlockSource, ABlockIsGivenBackOnceByItsHolder) {
    {
        MappedBlockSource source(Worker()), other(Worker());
        source.GetReady();
        Block tiny = source.Take(1);
        ASSERT_TRUE(tiny);
        EXPECT_NE(source.Data(tiny), nullptr);
        EXPECT_EQ(other.Data(tiny), nullptr) << "another source's block";
        pid_t holding = -1;
        {
            Block block = source.Take(8 * MiB);
            ASSERT_TRUE(block);
            EXPECT_EQ(source.Data(block), nullptr) << "a worker holds its bytes";
            ASSERT_EQ(Children().size(), 1u);
            holding = Children()[0];
            Block moved = std::move(block);
            block.Release();
            EXPECT_FALSE(block);
            EXPECT_EQ(moved.Size(), 8 * MiB);
            EXPECT_EQ(Children(), std::vector<pid_t>{holding}) << "released by the block it was moved from";
        }
        const auto standing = Children();
        ASSERT_EQ(standing.size(), 1u) << "given back as it went";
        EXPECT_NE(standing[0], holding);
        Block again = source.Take(8 * MiB);
        ASSERT_TRUE(again);
        again.Release();
        again.Release();
        EXPECT_EQ(Children().size(), 1u);
    }
    EXPECT_TRUE(Children().empty());
}

// Killed while it holds, or while it stands by: the program reaps it, and the next take is
// the work of a new one.
TEST(MappedBlockSource, AKilledWorkerIsReapedAndReplaced) {
    {
        MappedBlockSource source(Worker());
        source.GetReady();
        auto block = source.Take(8 * MiB);
        ASSERT_TRUE(block);
        const auto holding = Children();
        ASSERT_EQ(holding.size(), 1u);
        ::kill(holding[0], SIGKILL);
        block.Release();
        const auto standing = Children();
        ASSERT_EQ(standing.size(), 1u);
        EXPECT_NE(standing[0], holding[0]);
        ::kill(standing[0], SIGKILL);
        ::usleep(50 * 1000);
        auto again = source.Take(8 * MiB);
        ASSERT_TRUE(again);
        EXPECT_EQ(Children().size(), 1u);
        again.Release();
    }
    EXPECT_TRUE(Children().empty());
}

// Signals keep arriving while the program waits for the worker's answer and its end.
TEST(MappedBlockSource, SignalsDoNotCutTakeOrReleaseShort) {
    const auto run = RunInChild([] {
        struct sigaction sa {};
        sa.sa_handler = [](int) {};
        ::sigaction(SIGALRM, &sa, nullptr);  // no SA_RESTART: every wait sees EINTR
        const itimerval every{{0, 1000}, {0, 1000}};
        ::setitimer(ITIMER_REAL, &every, nullptr);
        auto o = Worker();
        o.pauseMs = 20;
        std::string r;
        {
            MappedBlockSource source(o);
            auto block = source.Take(64 * MiB);
            r = block ? "granted" : "refused";
            block.Release();
        }
        const itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        return r + (Children().empty() ? ", reaped" : ", left running");
    });
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.report, "granted, reaped");
}

// ---- Refusals where the address space is small, as a user's ulimit may make it ---------

// Runs the Clean command with the slider at amount, and tells what the user would notice.
std::string CleanWith(BlockSource& blocks, std::int32_t amount, fake::Sound& sound) {
    fake::Controls controls;
    controls.sl.SetMax(2077152);
    controls.sl.SetValue(amount);
    fake::Process process(&sound);
    CleanOut clean(controls, blocks, sound, process);
    clean.CleanCommand();
    const auto size = clean.Block().Size();
    return "block " + (size ? std::to_string(*size) : std::string("none")) + ", " + sound.last + " sound, amount " +
           std::to_string(controls.sl.Value()) + (process.ended ? ", ended" : "");
}

// Leaves the worker standing by room for what it has mapped and 8 MiB more, far less than a
// 24 MiB block: its limit comes from its own size once it has settled (its threads started),
// whatever the size of the process that runs the test. "" once it is in place, else why not.
std::string LimitTheWorkerStandingBy() {
    const auto standing = Children();
    if (standing.size() != 1) return "no worker standing by";
    const pid_t worker = standing[0];
    std::size_t size = 0;
    const bool settled = Within(5s, [&] {
        const std::size_t now = ozm::testing::StatusBytes("VmSize", worker);
        const bool same = now != 0 && now == size;
        size = now;
        if (!same) std::this_thread::sleep_for(100ms);
        return same;
    });
    if (!settled) return "the worker standing by did not settle";
    const rlimit limit{size + 8 * MiB, size + 8 * MiB};
    if (::prlimit(worker, RLIMIT_AS, &limit, nullptr) != 0) return std::string("prlimit: ") + std::strerror(errno);
    return {};
}

constexpr std::int32_t kAmount24MiB = 20762;  // 25,163,545 bytes

TEST(MappedBlockSource, SmallAddressSpaceIsAQuietRefusal) {
    const auto run = RunInChild([] {
        MappedBlockSource source(Worker());
        source.GetReady();
        if (const auto why = LimitTheWorkerStandingBy(); !why.empty()) return why;
        fake::Sound sound;
        return CleanWith(source, kAmount24MiB, sound);
    });
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.report, "block 1, error sound, amount 20762");
    EXPECT_EQ(run.output, "");
}

TEST(MappedBlockSource, ExitUnderASmallAddressSpaceSoundsTheErrorAndEnds) {
    // The real end of the program: nothing after it runs, so the sound tells its own story.
    struct PrintedSound : Sound {
        void Beep() override { std::printf("beep"); }
        void ErrorBeep() override { std::printf("error"); }
    };
    const auto run = RunInChild([] {
        MappedBlockSource source(Worker());
        source.GetReady();
        if (const auto why = LimitTheWorkerStandingBy(); !why.empty()) return why;
        PrintedSound sound;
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
    EXPECT_EQ(run.output, "error");
}

// Clean-outs one after another, however the kernel or a sandbox lets the program hold its
// workers (the suites run again under filters that refuse pidfd calls): each costs the program
// well under a second of CPU, as a wait that spun would not, and leaves no zombie and no
// descriptor beyond the worker standing by.
TEST(MappedBlockSource, CleanOutsCostLittleAndLeaveNothing) {
    const auto run = RunInChild([]() -> std::string {
        MappedBlockSource source(Worker());
        source.GetReady();
        const int descriptors = ozm::testing::OpenDescriptors();
        std::string wrong;
        auto cpu = [] {
            rusage used{};
            ::getrusage(RUSAGE_SELF, &used);
            return std::chrono::seconds(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
                   std::chrono::microseconds(used.ru_utime.tv_usec + used.ru_stime.tv_usec);
        };
        for (int i = 0; i < 5 && wrong.empty(); ++i) {
            fake::Sound sound;
            const auto before = cpu();
            const std::string clean = CleanWith(source, kAmount24MiB, sound);
            const auto spent = cpu() - before;
            if (clean != "block 1, plain sound, amount 20762") wrong += " " + clean;
            if (spent >= 1s) wrong += " " + std::to_string(spent.count()) + " us of CPU";
            const auto kids = Children();
            if (kids.size() != 1 || State(kids[0]) == 'Z') wrong += " " + std::to_string(kids.size()) + " children";
            if (ozm::testing::OpenDescriptors() != descriptors) wrong += " a descriptor left";
        }
        return wrong.empty() ? "clean" : wrong;
    });
    EXPECT_EQ(run.report, "clean") << run.output;
}

// ---- A dead worker's number taken by another process -----------------------------------


struct StrangerCase {
    const char* name;
    bool byHandle;      // false: held by number, as on a kernel without pidfds
    bool keepChildren;  // the program's start sets SIGCHLD back to its default
    const char* outcome;
};
void PrintTo(const StrangerCase& c, std::ostream* os) { *os << c.name; }

class StrangerTest : public ::testing::TestWithParam<StrangerCase> {};

// Started with SIGCHLD ignored, as a launcher may leave it: the worker standing by is killed
// and its number goes to a stranger where the kernel reaped it at once. The clean-out must
// leave the stranger be and take its block with a new worker.
TEST_P(StrangerTest, ADeadWorkersNumberIsNeverSignalled) {
    if (::geteuid() != 0) GTEST_SKIP() << "a PID namespace of its own needs root";
    const auto& c = GetParam();
    const auto scenario = [&]() -> std::string {
        ::signal(SIGCHLD, SIG_IGN);
        if (c.keepChildren) KeepEndedChildrenUntilWaited();
        auto o = Worker();
        o.byHandle = c.byHandle;
        MappedBlockSource source(o);
        source.GetReady();
        const auto standing = Children();
        if (standing.size() != 1) return "no worker standing by";
        const pid_t dead = standing[0];
        ::kill(dead, SIGKILL);
        // Reaped by the kernel, its number is free only once it has left /proc; a zombie's is not.
        if (!Within(5s, [&] { return c.keepChildren ? DoneWith(dead) : State(dead) == 0; }))
            return "the worker did not die";
        const pid_t stranger = StartStrangerAt(dead);
        if (stranger <= 0) return "no stranger";
        fake::Sound sound;
        const std::string clean = CleanWith(source, kAmount24MiB, sound);
        const bool alive = !Within(500ms, [&] { return Gone(stranger); });  // a kill takes a moment
        return std::string(stranger == dead ? "number taken" : "number kept") + "; " + clean + "; stranger " +
               (alive ? "alive" : "killed");
    };
    // Now and then the free number goes to another of the namespace's processes or threads
    // first: the stranger then stands elsewhere, and the case is tried again.
    const bool wantsTaken = std::string(c.outcome).rfind("number taken", 0) == 0;
    std::string report = InPidNamespace(scenario);
    for (int again = 0; again < 4 && wantsTaken && report.rfind("number kept", 0) == 0; ++again) {
        std::printf("the stranger did not get the number (%s); again\n", report.c_str());
        report = InPidNamespace(scenario);
    }
    if (report.rfind("skip: ", 0) == 0) GTEST_SKIP() << report.substr(6);
    EXPECT_EQ(report, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StrangerTest,
    ::testing::Values(
        StrangerCase{"ByHandleSigchldIgnored", true, false,
                     "number taken; block 1, plain sound, amount 20762; stranger alive"},
        // A number is never signalled where the kernel reaps behind the program's back.
        StrangerCase{"ByNumberSigchldIgnored", false, false,
                     "number taken; block 1, plain sound, amount 20762; stranger alive"},
        // The dead worker stays a zombie, holding its number, until the program reaps it.
        StrangerCase{"ByHandleSigchldKept", true, true,
                     "number kept; block 1, plain sound, amount 20762; stranger alive"},
        StrangerCase{"ByNumberSigchldKept", false, true,
                     "number kept; block 1, plain sound, amount 20762; stranger alive"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Workers that stop, never answer, or outlive their program ------------------------

// Continues a stopped process if the test has not ended by then, so that a wait without end
// shows as a failed test (the worker then answers) rather than a hung one.
class Watchdog {
public:
    explicit Watchdog(pid_t pid)
        : thread_([this, pid] {
              std::unique_lock<std::mutex> lock(m_);
              if (!done_.wait_for(lock, 20s, [this] { return over_; })) ::kill(pid, SIGCONT);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(m_);
            over_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

// Stopped by a job-control signal (SIGSTOP): standing by, it is noticed and
// replaced, and the clean-out takes its block; in the middle of a take, the take is refused
// at its deadline with the error sound. The stopped one is killed either way, and the next
// clean-out is the work of a new worker.
TEST(MappedBlockSource, AStoppedWorkerIsNeverWaitedFor) {
    if (const auto why = ozm::testing::ThreadsRefused(); !why.empty()) GTEST_SKIP() << why;
    auto o = Worker();
    o.threads = 1;  // slices of 32 MiB, each followed by a rest
    o.pauseMs = 100;
    o.deadlineFloor = 1000ms;
    MappedBlockSource source(o);
    source.GetReady();
    fake::Sound sound;

    const auto standing = Children();
    ASSERT_EQ(standing.size(), 1u);
    ::kill(standing[0], SIGSTOP);
    ASSERT_TRUE(Within(5s, [&] { return State(standing[0]) == 'T'; }));
    {
        Watchdog dog(standing[0]);
        EXPECT_EQ(CleanWith(source, kAmount24MiB, sound), "block 1, plain sound, amount 20762");
    }
    EXPECT_TRUE(Within(1s, [&] { return Gone(standing[0]); })) << "the stopped one standing by";

    // 128 MiB in four slices: stopped once the first is written.
    constexpr std::int32_t kAmount128MiB = 110741;
    std::vector<pid_t> live;
    for (pid_t pid : Children())
        if (!Gone(pid)) live.push_back(pid);
    ASSERT_EQ(live.size(), 1u) << "the new one standing by";
    pid_t stopped = -1;
    std::string midTake;
    {
        Watchdog dog(live[0]);
        std::thread stopper([&] {
            if (!Within(10s, [&] { return ResidentOf(live[0]) >= 32 * MiB; })) return;
            stopped = live[0];
            ::kill(stopped, SIGSTOP);
        });
        midTake = CleanWith(source, kAmount128MiB, sound);
        stopper.join();
    }
    EXPECT_GT(stopped, 0) << "the worker was not seen writing";
    EXPECT_EQ(midTake, "block 1, error sound, amount 110741");
    EXPECT_TRUE(Within(1s, [&] { return Gone(stopped); })) << "the one stopped mid-take";
    EXPECT_EQ(CleanWith(source, kAmount24MiB, sound), "block 1, plain sound, amount 20762");
}

// Stops a process and times it: from the stop sent to when it is gone, or -1 ms where it did
// not go. Not from when it is seen stopped here: on a slow machine the program's own look may
// see the stop and kill it before this process looks at all. Counting the stop's delivery too
// only makes the bound stricter.
std::chrono::milliseconds StopAndTime(pid_t pid) {
    const auto sent = std::chrono::steady_clock::now();
    ::kill(pid, SIGSTOP);
    if (!Within(10s, [&] { return Gone(pid); })) return -1ms;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
}

// A worker stopped while it writes its block, or while it holds it, with the deadline at its
// usual 5 s: it is killed as soon as the wait on it sees it stopped (within its 10 ms looks),
// where the deadline would take seconds. The take it was writing is a refusal: the error
// sound. The bound is loose for a loaded machine; the deadline is well past it. The stop mid-take
// comes from a process of the test's own, as where clone3 is refused no thread can be started.
TEST(MappedBlockSource, AWorkerSeenStoppedIsKilledAtOnce) {
    constexpr auto kAtOnce = 1500ms;
    for (const bool writing : {true, false}) {
        SCOPED_TRACE(writing ? "stopped writing" : "stopped holding");
        auto o = Worker();
        o.threads = 1;  // slices of 32 MiB, each followed by a rest
        o.pauseMs = writing ? 200 : 0;
        MappedBlockSource source(o);
        source.GetReady();
        const auto standing = Children();
        ASSERT_EQ(standing.size(), 1u);
        const pid_t worker = standing[0];
        std::chrono::milliseconds took{-1};
        if (writing) {
            int p[2];
            ASSERT_EQ(::pipe(p), 0);
            std::fflush(nullptr);
            const pid_t stopper = ::fork();
            ASSERT_GE(stopper, 0);
            if (stopper == 0) {
                for (int fd = 3; fd < 1024; ++fd)
                    if (fd != p[1]) ::close(fd);  // none of the worker's pipes held open here
                took = Within(10s, [&] { return ResidentOf(worker) >= 32 * MiB; }) ? StopAndTime(worker) : -1ms;
                const auto ms = took.count();
                ::_exit(::write(p[1], &ms, sizeof ms) == sizeof ms ? 0 : 1);
            }
            ::close(p[1]);
            fake::Sound sound;
            EXPECT_EQ(CleanWith(source, 110741, sound), "block 1, error sound, amount 110741");  // 128 MiB
            long long ms = -1;
            if (::read(p[0], &ms, sizeof ms) != sizeof ms) ms = -1;
            ::close(p[0]);
            ::waitpid(stopper, nullptr, 0);
            took = std::chrono::milliseconds(ms);
        } else {
            auto block = source.Take(24 * MiB);
            ASSERT_TRUE(block);
            ::kill(worker, SIGSTOP);
            ASSERT_TRUE(Within(5s, [&] { return State(worker) == 'T'; }));
            const auto stopped = std::chrono::steady_clock::now();
            block.Release();
            if (Within(10s, [&] { return Gone(worker); }))
                took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stopped);
        }
        ASSERT_GE(took.count(), 0) << "not killed";
        EXPECT_LT(took, kAtOnce);
    }
}

// A worker that goes silent: one that closes its answer pipe and lives on, one that never
// answers at all. Each take is refused, the worker is killed, and nothing is left behind.
TEST(MappedBlockSource, ASilentWorkerIsARefusal) {
    for (const char* script : {"exec >&-\nexec sleep 600\n", "exec sleep 600\n"}) {
        char path[] = "/tmp/ozm-silent-worker-XXXXXX";
        const int fd = ::mkstemp(path);
        ASSERT_GE(fd, 0);
        const std::string text = std::string("#!/bin/sh\n") + script;
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::fchmod(fd, 0755);
        ::close(fd);
        {
            auto o = Worker();
            o.worker = path;
            o.deadlineFloor = 500ms;
            MappedBlockSource source(o);
            source.GetReady();
            EXPECT_FALSE(source.Take(8 * MiB)) << script;
        }
        EXPECT_TRUE(Children().empty()) << script;
        ::unlink(path);
    }
}

std::string Descriptors(pid_t pid) {
    std::vector<int> fds;
    DIR* d = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr)
        if (e->d_name[0] != '.') fds.push_back(std::stoi(e->d_name));
    if (d) ::closedir(d);
    std::sort(fds.begin(), fds.end());
    std::string list;
    for (int fd : fds) list += (list.empty() ? "" : " ") + std::to_string(fd);
    return list;
}

// A descriptor left open across exec, as a shell may leave one to the program: not the
// worker's to hold.
TEST(MappedBlockSource, TheWorkerHoldsOnlyItsOwnDescriptors) {
    const int stray = ::dup(2);
    ASSERT_GE(stray, 3);
    {
        MappedBlockSource source(Worker());
        source.GetReady();
        auto block = source.Take(8 * MiB);
        ASSERT_TRUE(block);
        const auto kids = Children();
        ASSERT_EQ(kids.size(), 1u);
        EXPECT_EQ(Descriptors(kids[0]), "0 1 2");
        block.Release();
    }
    ::close(stray);
}

// Runs the worker standing by on the given input, with `prepare` run in its process first;
// what it wrote, or "skip" where `prepare` could not be done.
std::string WorkerAnswer(const std::string& input, const std::function<bool()>& prepare = [] { return true; }) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return "(no pipe)";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        if (!prepare()) ::_exit(77);
        ::execl(OZM_TEST_WORKER, OZM_TEST_WORKER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // A child that ended first (a skip) has left no reader: that is its answer, not our end.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    const bool written = ::write(in[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::signal(SIGPIPE, previous);
    ::close(in[1]);
    std::string answer = ozm::testing::ReadAll(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "skip";
    return written ? answer : "(not written)";
}

// What the program sends a worker standing by: a size gets '+'; anything else gets '-'; the
// end of its input before any line ends it quietly.
TEST(Worker, AnswersEverySizeLine) {
    const struct {
        const char* input;
        const char* answer;
    } rows[] = {
        {"4096\n", "+"},
        {"", ""},
        {"12x\n", "-"},
        {"\n", "-"},
        {"-5\n", "-"},
        {"0\n", "-"},
        {"99999999999999999999999\n", "-"},
        {"4096", "-"},  // cut short
    };
    for (const auto& row : rows) EXPECT_EQ(WorkerAnswer(row.input), row.answer) << row.input;
}

// Where it cannot make itself the out-of-memory killer's first choice, it takes nothing: here
// its /proc/self/oom_score_adj is /dev/full, which takes no write.
TEST(Worker, RefusesWhereItCannotBeTheFirstChoice) {
    if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
    const std::string answer = WorkerAnswer("4096\n", [] {
        return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("/dev/full", "/proc/self/oom_score_adj", nullptr, MS_BIND, nullptr) == 0;
    });
    if (answer == "skip") GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(answer, "-");
}

// Under a stand-in for this process's cgroup v2 group, mounted over the real hierarchy in a
// mount namespace of the worker's own: with a group kill within reach it takes nothing, and
// a memory.high below the block refuses it as memory.max would.
TEST(Worker, HonoursTheGroupsThrottleAndGroupKill) {
    if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of its own needs root";
    const auto self = ReadWholeFile("/proc/self/cgroup");
    const auto mounts = ReadWholeFile("/proc/self/mountinfo");
    ASSERT_TRUE(self && mounts);
    std::optional<CgroupDir> v2;
    for (const CgroupDir& d : MemoryCgroupDirs(*self, *mounts))
        if (d.v2 && !d.path.empty()) v2 = d;
    if (!v2) GTEST_SKIP() << "no cgroup v2 hierarchy is mounted here";
    const struct {
        const char* oomGroup;
        const char* high;
        const char* answer;
    } rows[] = {
        {"0\n", "max\n", "+"},
        {"1\n", "max\n", "-"},
        {"0\n", "104857600\n", "-"},  // 100 MiB: less its margin, too little for 64 MiB
        {"0\n", "209715200\n", "+"},
    };
    for (const auto& row : rows) {
        char tmpl[] = "/tmp/ozm-fake-cgroup-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        const std::string fake = tmpl, own = fake + v2->path.substr(v2->mountPoint.size());
        std::filesystem::create_directories(own);
        const auto put = [&](const std::string& dir, const char* name, const char* text) {
            std::ofstream(dir + "/" + name) << text;
        };
        put(fake, "cgroup.controllers", "memory\n");
        for (const std::string& dir : {fake, own}) {
            put(dir, "memory.max", "max\n");
            put(dir, "memory.current", "0\n");
            put(dir, "memory.stat", "inactive_file 0\n");
        }
        put(own, "memory.oom.group", row.oomGroup);
        put(own, "memory.high", row.high);
        const std::string answer = WorkerAnswer("67108864\n", [&] {
            return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount(fake.c_str(), v2->mountPoint.c_str(), nullptr, MS_BIND, nullptr) == 0;
        });
        std::filesystem::remove_all(fake);
        if (answer == "skip") GTEST_SKIP() << "no mount namespace can be made here";
        EXPECT_EQ(answer, row.answer) << "memory.oom.group " << row.oomGroup << "memory.high " << row.high;
    }
}

// The program killed while its worker is stopped holding a block (the block probe), or while
// the worker writes one: the worker goes with it, within a second.
TEST(MappedBlockSource, TheWorkerDiesWithItsProgram) {
    {
        int in[2], out[2];
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
        std::fflush(nullptr);
        const pid_t probe = ::fork();
        if (probe == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            ::execl(OZM_BLOCK_PROBE, OZM_BLOCK_PROBE, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        const std::string line = "hold 67108864\n";
        ASSERT_EQ(::write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
        char answer[32] = {};
        ASSERT_GT(::read(out[0], answer, sizeof answer - 1), 0);
        EXPECT_STREQ(answer, "67108864\t+\n");
        const auto workers = Children(probe);
        ASSERT_EQ(workers.size(), 1u);
        ::kill(workers[0], SIGSTOP);
        ASSERT_TRUE(Within(5s, [&] { return State(workers[0]) == 'T'; }));
        ::kill(probe, SIGKILL);
        ::waitpid(probe, nullptr, 0);
        EXPECT_TRUE(Within(1s, [&] { return Gone(workers[0]); })) << "stopped, holding 64 MiB";
        if (!Gone(workers[0])) ::kill(workers[0], SIGKILL);
        ::close(in[1]);
        ::close(out[0]);
    }
    {
        std::fflush(nullptr);
        const pid_t program = ::fork();
        if (program == 0) {
            auto o = Worker();
            o.threads = 1;
            o.pauseMs = 200;  // 256 MiB in eight slices take more than a second
            MappedBlockSource source(o);
            source.Take(256 * MiB);
            ::_exit(0);
        }
        pid_t worker = -1;
        ASSERT_TRUE(Within(10s, [&] {
            for (pid_t pid : Children(program))
                if (ResidentOf(pid) >= 32 * MiB) worker = pid;
            return worker > 0;
        }));
        ::kill(program, SIGKILL);
        ::waitpid(program, nullptr, 0);
        EXPECT_TRUE(Within(1s, [&] { return Gone(worker); })) << "writing 256 MiB";
        if (!Gone(worker)) ::kill(worker, SIGKILL);
    }
}

}  // namespace
}  // namespace ozm::platform
