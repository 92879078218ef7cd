#include "platform/linux/blocks.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "child.h"
#include "core/cleanout.h"
#include "platform/linux/populate.h"
#include "platform/platform.h"
#include "tests/support/fakes.h"

namespace ozm::platform {
namespace {

using ozm::testing::ReadFile;
using ozm::testing::RunInChild;
using ozm::testing::StatusBytes;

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

// This process's children, from /proc.
std::vector<pid_t> Children() {
    std::vector<pid_t> pids;
    DIR* d = ::opendir("/proc");
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
        const std::string status = ReadFile(("/proc/" + std::string(e->d_name) + "/status").c_str());
        const std::size_t at = status.find("\nPPid:\t");
        if (at != std::string::npos && std::stol(status.substr(at + 7)) == ::getpid())
            pids.push_back(static_cast<pid_t>(std::stol(e->d_name)));
    }
    if (d) ::closedir(d);
    return pids;
}

std::size_t ResidentOf(pid_t pid) {
    const std::string status = ReadFile(("/proc/" + std::to_string(pid) + "/status").c_str());
    const std::size_t at = status.find("\nVmRSS:");
    return at == std::string::npos ? 0 : std::stoull(status.substr(at + 7)) * 1024;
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
// Release ends it and another stands by, holding nothing; none is left once the source goes.
TEST_P(TakeTest, EveryPageResidentAndZeroWhileHeld) {
    std::vector<pid_t> after;
    {
        MappedBlockSource source(Worker(GetParam().kernelPopulate));
        const std::string ownScore = OomScoreAdj();
        const auto standing = Children();
        ASSERT_EQ(standing.size(), 1u);
        const auto block = source.Take(GetParam().size);
        ASSERT_TRUE(block.has_value());
        EXPECT_EQ(block->size, GetParam().size);
        EXPECT_EQ(Children(), standing);
        if (GetParam().size <= kPage) {
            EXPECT_TRUE(ResidentAndZero(block->data, block->size));
            EXPECT_LT(ResidentOf(standing[0]), 16 * MiB);
        } else {
            EXPECT_GE(ResidentOf(standing[0]), GetParam().size);
            EXPECT_EQ(OomScoreAdj(std::to_string(standing[0])), "1000\n");
        }
        EXPECT_EQ(OomScoreAdj(), ownScore);
        source.Release(*block);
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
    EXPECT_EQ(MappedBlockSource(Worker()).Take(0), std::nullopt);
    for (const char* worker : {"", "/nonexistent/ozmirel-worker", "/bin/false", "/bin/true"}) {
        {
            auto o = Worker();
            o.worker = worker;
            MappedBlockSource source(o);
            EXPECT_EQ(source.Take(8 * MiB), std::nullopt) << worker;
            EXPECT_EQ(source.Take(8 * MiB), std::nullopt) << worker;
            // A block the program takes itself does not need the worker.
            const auto tiny = source.Take(1);
            ASSERT_TRUE(tiny.has_value()) << worker;
            source.Release(*tiny);
        }
        EXPECT_TRUE(Children().empty()) << worker;
    }
}

// Killed while it holds, or while it stands by: the program reaps it, and the next take is
// the work of a new one.
TEST(MappedBlockSource, AKilledWorkerIsReapedAndReplaced) {
    {
        MappedBlockSource source(Worker());
        const auto block = source.Take(8 * MiB);
        ASSERT_TRUE(block.has_value());
        const auto holding = Children();
        ASSERT_EQ(holding.size(), 1u);
        ::kill(holding[0], SIGKILL);
        source.Release(*block);
        const auto standing = Children();
        ASSERT_EQ(standing.size(), 1u);
        EXPECT_NE(standing[0], holding[0]);
        ::kill(standing[0], SIGKILL);
        ::usleep(50 * 1000);
        const auto again = source.Take(8 * MiB);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(Children().size(), 1u);
        source.Release(*again);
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
            const auto block = source.Take(64 * MiB);
            r = block ? "granted" : "refused";
            if (block) source.Release(*block);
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
    controls.sl.SetValue(amount);
    fake::Process process(&sound);
    CleanOut clean(controls, blocks, sound, process);
    clean.CleanCommand();
    const auto size = clean.Block().Size();
    return "block " + (size ? std::to_string(*size) : std::string("none")) + ", " + sound.last + " sound, amount " +
           std::to_string(controls.sl.Value()) + (process.ended ? ", ended" : "");
}

// An address space only a little larger than what the process already has; the worker
// inherits it.
void LimitAddressSpace() {
    const rlimit limit{StatusBytes("VmSize") + 8 * MiB, StatusBytes("VmSize") + 8 * MiB};
    ::setrlimit(RLIMIT_AS, &limit);
}

constexpr std::int32_t kAmount24MiB = 20762;  // 25,163,545 bytes

TEST(MappedBlockSource, SmallAddressSpaceIsAQuietRefusal) {
    const auto run = RunInChild([] {
        LimitAddressSpace();
        MappedBlockSource source(Worker());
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
        LimitAddressSpace();
        MappedBlockSource source(Worker());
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

}  // namespace
}  // namespace ozm::platform
