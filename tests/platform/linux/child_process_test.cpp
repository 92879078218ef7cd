#include "platform/linux/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "child.h"
#include "refuse.h"

namespace ozm::platform {
namespace {

using namespace std::chrono_literals;
using ozm::testing::Children;
using ozm::testing::Gone;
using ozm::testing::State;
using ozm::testing::Within;
using State_ = ChildProcess::State;

const char* Name(State_ s) { return s == State_::Running ? "running" : s == State_::Stopped ? "stopped" : "ended"; }

// Whether a child asked for by handle gets one here: refused_run names the calls it refuses.
// Without clone3 the handle comes from pidfd_open.
bool HandlesHere() {
    const char* refused = std::getenv("OZM_REFUSED_CALLS");
    const std::string calls = refused ? refused : "";
    for (const char* needed : {"pidfd_open", "waitid", "pidfd_send_signal"})
        if (calls.find(needed) != std::string::npos) return false;
    return true;
}

// What each look sees through a child's life, held either way: started, stopped by someone
// else, continued, killed, reaped. Nothing is left once it is reaped or dropped.
class ChildProcessTest : public ::testing::TestWithParam<bool> {};

TEST_P(ChildProcessTest, LooksKillsAndReaps) {
    const bool byHandle = GetParam();
    {
        auto child = ChildProcess::Start({"/bin/sleep", "600"}, 0, 1, byHandle);
        ASSERT_TRUE(child.has_value());
        EXPECT_EQ(child->ByHandle(), byHandle && HandlesHere()) << "this kernel has pidfds";
        EXPECT_EQ(Children(), std::vector<pid_t>{child->Pid()});
        std::string seen = Name(child->Look());
        ::kill(child->Pid(), SIGSTOP);
        Within(5s, [&] { return child->Look() == State_::Stopped; });
        seen += std::string(" ") + Name(child->Look());
        ::kill(child->Pid(), SIGCONT);
        Within(5s, [&] { return child->Look() == State_::Running; });
        seen += std::string(" ") + Name(child->Look());
        EXPECT_FALSE(child->Reap()) << "reaped while running";
        EXPECT_TRUE(child->Kill());
        Within(5s, [&] { return child->Look() == State_::Ended; });
        seen += std::string(" ") + Name(child->Look());
        EXPECT_EQ(seen, "running stopped running ended");
        EXPECT_TRUE(Gone(child->Pid())) << "a zombie until reaped";
        EXPECT_TRUE(child->ReapBy(std::chrono::steady_clock::now() + 5s));
        EXPECT_FALSE(child->Held());
        EXPECT_FALSE(child->Kill()) << "nothing left to signal";
        EXPECT_TRUE(Children().empty());
    }
    {
        auto dropped = ChildProcess::Start({"/bin/sleep", "600"}, 0, 1, byHandle);
        ASSERT_TRUE(dropped.has_value());
        ChildProcess moved = std::move(*dropped);
        EXPECT_FALSE(dropped->Held());
        EXPECT_TRUE(moved.Held());
    }
    EXPECT_TRUE(Within(5s, [] { return Children().empty(); })) << "a dropped child is killed and reaped";
}

// Given descriptors that sit where the child's own go, or with the standard ones closed, the
// child still reads and writes the pipes it was given.
TEST_P(ChildProcessTest, GetsItsOwnInputAndOutputWhateverTheirNumbers) {
    const bool byHandle = GetParam();
    const auto run = ozm::testing::RunInChild([byHandle]() -> std::string {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return "no pipe";
        ::close(0);  // the lowest free number, where a careless copy of `in` would land
        ::close(1);
        auto child = ChildProcess::Start({"/bin/cat"}, in[0], out[1], byHandle);
        if (!child) return "not started";
        ::close(in[0]);
        ::close(out[1]);
        if (::write(in[1], "hi", 2) != 2) return "not written";
        ::close(in[1]);
        const std::string got = ozm::testing::ReadAll(out[0]);
        child->ReapBy(std::chrono::steady_clock::now() + 5s);
        return got;
    });
    EXPECT_EQ(run.report, "hi") << run.output;
}

// Started where SIGCHLD is ignored, so that the kernel reaps it the moment it dies, and killed
// by someone else: its number goes to a stranger. Neither way of holding it signals the
// stranger, and the child is seen to have ended.
TEST_P(ChildProcessTest, NeverSignalsTheNextOwnerOfItsNumber) {
    if (::geteuid() != 0) GTEST_SKIP() << "a PID namespace of its own needs root";
    const bool byHandle = GetParam();
    const std::string report = ozm::testing::InPidNamespace([byHandle]() -> std::string {
        ::signal(SIGCHLD, SIG_IGN);
        auto child = ChildProcess::Start({"/bin/sleep", "600"}, 0, 1, byHandle);
        if (!child) return "not started";
        const pid_t pid = child->Pid();
        ::kill(pid, SIGKILL);
        if (!Within(5s, [&] { return State(pid) == 0; })) return "not reaped by the kernel";
        const pid_t stranger = ozm::testing::StartStrangerAt(pid);
        if (stranger != pid) return "the number was not taken";
        const bool sent = child->Kill();
        const std::string seen = Name(child->Look());
        const bool alive = !Within(500ms, [&] { return Gone(stranger); });  // a kill takes a moment
        return std::string(sent ? "signal sent" : "no signal") + ", " + seen + ", stranger " + (alive ? "alive" : "killed");
    });
    if (report.rfind("skip: ", 0) == 0) GTEST_SKIP() << report.substr(6);
    EXPECT_EQ(report, "no signal, ended, stranger alive");
}

// What a child gets at exec, on each way of starting it: no signal blocked or ignored, and no
// handler (none would survive exec anyway), whatever the program had set. The third way is the
// one left where a sandbox refuses clone3 with EPERM, which fails glibc's posix_spawn as well.
TEST_P(ChildProcessTest, InheritsNoSignalMaskOrDisposition) {
    const bool byHandle = GetParam();
    for (const char* refuse : {"", "clone3"}) {
        const auto run = ozm::testing::RunInChild([&]() -> std::string {
            if (*refuse) {
                const std::string why = ozm::testing::RefuseCalls(refuse, EPERM);
                if (!why.empty()) return "skip: " + why;
            }
            for (int sig : {SIGPIPE, SIGINT, SIGHUP, SIGCHLD, SIGUSR2}) ::signal(sig, SIG_IGN);
            struct sigaction caught {};
            caught.sa_handler = [](int) {};
            ::sigaction(SIGUSR1, &caught, nullptr);
            sigset_t blocked;
            sigemptyset(&blocked);
            for (int sig : {SIGTERM, SIGALRM, SIGRTMIN}) sigaddset(&blocked, sig);
            ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
            int out[2];
            if (::pipe2(out, O_CLOEXEC) != 0) return "no pipe";
            auto child = ChildProcess::Start({"/bin/cat", "/proc/self/status"}, 0, out[1], byHandle);
            ::close(out[1]);
            if (!child) return "not started";
            std::string seen;
            const std::string status = ozm::testing::ReadAll(out[0]);
            for (const char* field : {"SigBlk", "SigIgn", "SigCgt"}) {
                const std::size_t at = status.find(std::string("\n") + field + ":\t");
                if (at == std::string::npos) return std::string("no ") + field;
                unsigned long long set = std::strtoull(status.c_str() + at + std::strlen(field) + 3, nullptr, 16);
                // glibc's posix_spawn leaves its own two signals (32 and 33, never the program's)
                // ignored in the child; the child's glibc sets them up as it needs them.
                set &= ~((1ull << 31) | (1ull << 32));
                char text[64];
                std::snprintf(text, sizeof text, "%s %llx", field, set);
                seen += (seen.empty() ? "" : ", ") + std::string(text);
            }
            child->ReapBy(std::chrono::steady_clock::now() + 5s);
            return seen;
        });
        if (run.report.rfind("skip: ", 0) == 0) GTEST_SKIP() << run.report.substr(6);
        EXPECT_EQ(run.report, "SigBlk 0, SigIgn 0, SigCgt 0")
            << (*refuse ? "clone3 refused" : "") << run.output;
    }
}

struct RefusedCase {
    const char* call;
    int error;
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.call << (c.error == ENOSYS ? " ENOSYS" : " EPERM"); }

class RefusedLaterTest : public ::testing::TestWithParam<RefusedCase> {};

// A child held by its pidfd, whose calls a sandbox then refuses: each look, kill and reap still
// does its work, by number from the refusal on, without a spin and without anything left.
TEST_P(RefusedLaterTest, HeldByNumberFromTheRefusalOn) {
    const auto& c = GetParam();
    const auto run = ozm::testing::RunInChild([&]() -> std::string {
        const int fdsBefore = ozm::testing::OpenDescriptors();
        auto child = ChildProcess::Start({"/bin/sleep", "600"}, 0, 0);  // holding no pipe of the test
        if (!child) return "not started";
        if (!child->ByHandle()) return "skip: no pidfds here to be refused";
        const std::string why = ozm::testing::RefuseCalls(c.call, c.error);
        if (!why.empty()) return "skip: " + why;
        std::string seen = Name(child->Look());
        ::kill(child->Pid(), SIGSTOP);
        Within(5s, [&] { return child->Look() == State_::Stopped; });
        seen += std::string(" ") + Name(child->Look());
        seen += child->Kill() ? " killed" : " not killed";
        const auto start = std::chrono::steady_clock::now();
        seen += child->ReapBy(start + 5s) ? " reaped" : " not reaped";
        rusage used{};
        ::getrusage(RUSAGE_SELF, &used);
        if (used.ru_utime.tv_sec + used.ru_stime.tv_sec >= 1) seen += ", a second of CPU";
        if (!Children().empty()) seen += ", a child left";
        if (ozm::testing::OpenDescriptors() != fdsBefore) seen += ", a descriptor left";
        if (child->Held()) ::kill(child->Pid(), SIGKILL);  // not waited for: still ours to end
        return seen;
    });
    if (run.report.rfind("skip: ", 0) == 0) GTEST_SKIP() << run.report.substr(6);
    EXPECT_EQ(run.report, "running stopped killed reaped") << run.output;
}

INSTANTIATE_TEST_SUITE_P(Calls, RefusedLaterTest,
                         ::testing::Values(RefusedCase{"waitid", ENOSYS}, RefusedCase{"waitid", EPERM},
                                           RefusedCase{"pidfd_send_signal", ENOSYS},
                                           RefusedCase{"pidfd_send_signal", EPERM}),
                         [](const auto& info) {
                             return std::string(info.param.call) + (info.param.error == ENOSYS ? "Enosys" : "Eperm");
                         });

INSTANTIATE_TEST_SUITE_P(Hold, ChildProcessTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ByHandle" : "ByNumber"; });

TEST(ChildProcess, AProgramThatCannotStartIsNoChild) {
    EXPECT_FALSE(ChildProcess::Start({}, 0, 1).has_value());
    // clone3 has no way to say that exec failed: the child runs and ends with 127.
    auto missing = ChildProcess::Start({"/nonexistent/program"}, 0, 1);
    if (missing) {
        EXPECT_TRUE(missing->ReapBy(std::chrono::steady_clock::now() + 5s));
    }
    if (ozm::testing::ThreadsRefused().empty()) {
        EXPECT_FALSE(ChildProcess::Start({"/nonexistent/program"}, 0, 1, false).has_value()) << "posix_spawn says so";
    } else if (auto forked = ChildProcess::Start({"/nonexistent/program"}, 0, 1, false)) {
        // No posix_spawn where clone3 is refused with EPERM: forked, it says so by its end.
        EXPECT_TRUE(forked->ReapBy(std::chrono::steady_clock::now() + 5s));
    }
    EXPECT_FALSE(ChildProcess::Start({"/bin/true"}, -1, 1).has_value()) << "no input to give it";
    EXPECT_TRUE(Children().empty());
}

// What the program's start does to a SIGCHLD it inherits.
TEST(ChildProcess, TheStartKeepsEndedChildren) {
    const auto run = ozm::testing::RunInChild([] {
        std::string r;
        ::signal(SIGCHLD, SIG_IGN);
        r += EndedChildrenAreKept() ? "kept" : "reaped";
        KeepEndedChildrenUntilWaited();
        r += EndedChildrenAreKept() ? " kept" : " reaped";
        struct sigaction nowait {};
        nowait.sa_handler = SIG_DFL;
        nowait.sa_flags = SA_NOCLDWAIT;
        ::sigaction(SIGCHLD, &nowait, nullptr);
        r += EndedChildrenAreKept() ? " kept" : " reaped";
        KeepEndedChildrenUntilWaited();
        r += EndedChildrenAreKept() ? " kept" : " reaped";
        return r;
    });
    EXPECT_EQ(run.report, "reaped kept reaped kept");
}

}  // namespace
}  // namespace ozm::platform
