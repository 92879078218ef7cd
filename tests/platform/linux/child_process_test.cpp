#include "platform/linux/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "child.h"

namespace ozm::platform {
namespace {

using namespace std::chrono_literals;
using ozm::testing::Children;
using ozm::testing::Gone;
using ozm::testing::State;
using ozm::testing::Within;
using State_ = ChildProcess::State;

const char* Name(State_ s) { return s == State_::Running ? "running" : s == State_::Stopped ? "stopped" : "ended"; }

// What each look sees through a child's life, held either way: started, stopped by someone
// else, continued, killed, reaped. Nothing is left once it is reaped or dropped.
class ChildProcessTest : public ::testing::TestWithParam<bool> {};

TEST_P(ChildProcessTest, LooksKillsAndReaps) {
    const bool byHandle = GetParam();
    {
        auto child = ChildProcess::Start({"/bin/sleep", "600"}, 0, 1, byHandle);
        ASSERT_TRUE(child.has_value());
        EXPECT_EQ(child->ByHandle(), byHandle) << "this kernel has pidfds";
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

INSTANTIATE_TEST_SUITE_P(Hold, ChildProcessTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "ByHandle" : "ByNumber"; });

TEST(ChildProcess, AProgramThatCannotStartIsNoChild) {
    EXPECT_FALSE(ChildProcess::Start({}, 0, 1).has_value());
    // clone3 has no way to say that exec failed: the child runs and ends with 127.
    auto missing = ChildProcess::Start({"/nonexistent/program"}, 0, 1);
    if (missing) {
        EXPECT_TRUE(missing->ReapBy(std::chrono::steady_clock::now() + 5s));
    }
    EXPECT_FALSE(ChildProcess::Start({"/nonexistent/program"}, 0, 1, false).has_value()) << "posix_spawn says so";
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
