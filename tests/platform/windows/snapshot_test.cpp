/*
 * Checks the memory record from two sides: a live reading from the system's memory source,
 * compared with a second direct query, and the clamp alone on made-up values. Both expect byte
 * counts of at most 2147483647 and a load of at most 100.
 */
#include "platform/windows/snapshot.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"

namespace ozm::platform {
namespace {

TEST(GlobalMemoryStatusSource, FillsTheRecordWithCappedCounts) {
    MEMORYSTATUS s{};
    s.dwLength = 32;
    auto source = MakeMemorySource();
    ASSERT_TRUE(source->GlobalMemoryStatus(s));
    EXPECT_EQ(s.dwLength, 32u);
    EXPECT_GT(s.dwTotalPhys, 0u);
    const struct {
        const char* field;
        std::uint32_t count;
    } counts[] = {{"dwTotalPhys", s.dwTotalPhys},         {"dwAvailPhys", s.dwAvailPhys},
                  {"dwTotalPageFile", s.dwTotalPageFile}, {"dwAvailPageFile", s.dwAvailPageFile},
                  {"dwTotalVirtual", s.dwTotalVirtual},   {"dwAvailVirtual", s.dwAvailVirtual}};
    for (const auto& c : counts) {
        SCOPED_TRACE(c.field);
        EXPECT_LE(c.count, 2147483647u);
        // The cap is the highest signed 32-bit value, so a reader taking the count as signed never
        // sees a negative: 0x80000000 would read as -2147483648.
        EXPECT_GE(static_cast<std::int32_t>(c.count), 0);
    }
    EXPECT_LE(s.dwAvailPhys, s.dwTotalPhys);
    EXPECT_LE(s.dwMemoryLoad, 100u);

    // The whole record is the system's: the fixed totals match its 64-bit figures, capped.
    MEMORYSTATUSEX ex{};
    // GlobalMemoryStatusEx fails unless the length is set first.
    ex.dwLength = sizeof ex;
    ASSERT_TRUE(::GlobalMemoryStatusEx(&ex));
    const auto capped = [](DWORDLONG count) {
        return static_cast<std::uint32_t>(std::min<DWORDLONG>(count, 2147483647u));
    };
    EXPECT_EQ(s.dwTotalPhys, capped(ex.ullTotalPhys));
    EXPECT_EQ(s.dwTotalPageFile, capped(ex.ullTotalPageFile));
    EXPECT_EQ(s.dwTotalVirtual, capped(ex.ullTotalVirtual));
    // Available amounts can move between the two queries, so they get bounds, not equality.
    // Capping both sides keeps available at or below total.
    EXPECT_GT(s.dwAvailVirtual, 0u);
    EXPECT_LE(s.dwAvailVirtual, s.dwTotalVirtual);
    EXPECT_LE(s.dwAvailPageFile, s.dwTotalPageFile);
}

TEST(ClampMemoryStatus, CapsOverflowMarksAndLargeCounts) {
    // Straddles the cap: 0x80000000 is one above and comes down, 0x7FFFFFFF sits on it and stays,
    // 5 passes through.
    MEMORYSTATUS s{32, 250, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 5, 0xFFFFFFFEu, 0x90000000u};
    ClampMemoryStatus(s);
    EXPECT_EQ(s.dwMemoryLoad, 100u);
    EXPECT_EQ(s.dwTotalPhys, 2147483647u);
    EXPECT_EQ(s.dwAvailPhys, 2147483647u);
    EXPECT_EQ(s.dwTotalPageFile, 2147483647u);
    EXPECT_EQ(s.dwAvailPageFile, 5u);
    EXPECT_EQ(s.dwTotalVirtual, 2147483647u);
    EXPECT_EQ(s.dwAvailVirtual, 2147483647u);
}

}  // namespace
}  // namespace ozm::platform
