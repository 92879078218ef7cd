/*
 * Ends a child through EndProgram and checks from the parent that the buffered text still arrived,
 * the exit code is 0 and neither the atexit handler nor the code after the call left a trace.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "child.h"
#include "platform/platform.h"

namespace ozm::platform {
namespace {

TEST(EndProgram, EndsAtOnceAfterHandingOverBufferedOutput) {
    const auto run = ozm::testing::RunInChild([] {
        // Writes straight to descriptor 1, so the mark would show even if stdio had already been
        // flushed.
        std::atexit([] {
            if (::write(1, "|atexit", 7) < 0) std::abort();
        });
        std::printf("buffered");  // no newline, and a pipe: still in stdio's buffer
        MakeProcess()->EndProgram();
        std::printf("|after");
        return std::string("returned");
    });
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.output, "buffered");
    EXPECT_EQ(run.report, "");
}

}  // namespace
}  // namespace ozm::platform
