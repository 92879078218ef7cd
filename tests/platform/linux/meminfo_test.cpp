/*
 * Checks how the kernel's meminfo text becomes a MEMORYSTATUS, whose byte counts are capped at
 * 2147483647 while the load percentage comes from the uncapped figures. ParseMeminfo is tested on
 * literal texts, including huge and broken ones. MeminfoSource is then tested on the real file, a
 * missing file and a long temporary one. Both report failure by returning false.
 */
#include "platform/linux/meminfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace ozm::platform {
namespace {

// Lines other than the total and the available memory must be skipped, including MemFree and a
// count that has no kB unit.
constexpr const char* kRealLooking =
    "MemTotal:       16318436 kB\n"
    "MemFree:         9473968 kB\n"
    "MemAvailable:   12943608 kB\n"
    "Buffers:          231744 kB\n"
    "Cached:          3424224 kB\n"
    "HugePages_Total:       0\n"
    "Hugepagesize:       2048 kB\n";

MEMORYSTATUS Zeros() {
    MEMORYSTATUS s{};
    // Set before parsing, so the tests can tell that the length survives both success and failure.
    s.dwLength = 32;
    return s;
}

TEST(ParseMeminfo, RealLookingFile) {
    MEMORYSTATUS s = Zeros();
    ASSERT_TRUE(ParseMeminfo(kRealLooking, s));
    // 16 GB: the counts are capped, the load comes from the true figures (20.68% in use).
    EXPECT_EQ(s.dwMemoryLoad, 21u);
    EXPECT_EQ(s.dwTotalPhys, 2147483647u);
    EXPECT_EQ(s.dwAvailPhys, 2147483647u);
    EXPECT_EQ(s.dwLength, 32u);
    EXPECT_EQ(s.dwTotalPageFile, 0u);
}

TEST(ParseMeminfo, SmallMachineBelowTheCap) {
    MEMORYSTATUS s = Zeros();
    ASSERT_TRUE(ParseMeminfo("MemTotal: 523760 kB\nMemAvailable: 196608 kB\n", s));
    // 327152 of 523760 kB are in use, 62.46%, which rounds down; with 20.68% giving 21 above, this
    // pins rounding to the nearest percent.
    EXPECT_EQ(s.dwMemoryLoad, 62u);
    EXPECT_EQ(s.dwTotalPhys, 536330240u);
    EXPECT_EQ(s.dwAvailPhys, 201326592u);
}

TEST(ParseMeminfo, LoadStaysWithinRange) {
    MEMORYSTATUS s = Zeros();
    ASSERT_TRUE(ParseMeminfo("MemTotal: 1000 kB\nMemAvailable: 0 kB\n", s));
    EXPECT_EQ(s.dwMemoryLoad, 100u);
    // The same struct is parsed into again, so the 100 left by the first call must be overwritten.
    // The missing final newline is accepted too.
    ASSERT_TRUE(ParseMeminfo("MemTotal: 1000 kB\nMemAvailable: 1000 kB", s));
    EXPECT_EQ(s.dwMemoryLoad, 0u);
}

// Far beyond any machine, but the percent must still come out right: in bytes, times 100 wrapped.
TEST(ParseMeminfo, LoadOfHugeFiguresDoesNotWrap) {
    // The largest total is just under 2^64 bytes, so it fits until it is multiplied. In the middle
    // case slightly less than half is in use, which must round to 50 and not be cut to 49.
    const struct {
        const char* text;
        std::uint32_t load;
    } cases[] = {
        {"MemTotal: 246804359738367 kB\nMemAvailable: 0 kB\n", 100},
        {"MemTotal: 18014398509481979 kB\nMemAvailable: 9007199254740990 kB\n", 50},
        {"MemTotal: 18014398509481979 kB\nMemAvailable: 18014398509481979 kB\n", 0},
    };
    for (const auto& c : cases) {
        MEMORYSTATUS s = Zeros();
        ASSERT_TRUE(ParseMeminfo(c.text, s)) << c.text;
        EXPECT_EQ(s.dwMemoryLoad, c.load) << c.text;
        EXPECT_EQ(s.dwTotalPhys, 2147483647u);
    }
}

TEST(ParseMeminfo, BrokenInputIsNoSnapshot) {
    const char* broken[] = {
        "",
        "MemTotal: 523760 kB\n",                                  // no MemAvailable
        "MemAvailable: 196608 kB\n",                              // no MemTotal
        "MemTotal: 0 kB\nMemAvailable: 0 kB\n",                   // nothing to divide by
        "MemTotal: 100 kB\nMemAvailable: 200 kB\n",               // more available than there is
        "MemTotal: abc kB\nMemAvailable: 1 kB\n",
        "MemTotal: 12x34 kB\nMemAvailable: 1 kB\n",
        "MemTotal: 523760\nMemAvailable: 196608 kB\n",            // no unit
        "MemTotal: 523760 MB\nMemAvailable: 196608 kB\n",
        "MemTotal: -5 kB\nMemAvailable: 1 kB\n",
        "MemTotal: 99999999999999999999999 kB\nMemAvailable: 1 kB\n",
        "MemTotal: 523760 kB\nMemTotal: 600000 kB\nMemAvailable: 1 kB\n",
        "\x01\x02garbage\xff\n",
    };
    for (const char* text : broken) {
        MEMORYSTATUS s = Zeros();
        EXPECT_FALSE(ParseMeminfo(text, s)) << text;
        // A refused text must leave the whole struct byte for byte as it was, not just the fields
        // the parser fills.
        const MEMORYSTATUS z = Zeros();
        EXPECT_EQ(std::memcmp(&s, &z, sizeof s), 0) << text;
    }
}

TEST(MeminfoSource, ReadsTheRealFileAndRefusesAMissingOne) {
    MEMORYSTATUS s = Zeros();
    ASSERT_TRUE(MeminfoSource().GlobalMemoryStatus(s));
    // The live figures vary, so only their bounds are checked.
    EXPECT_GT(s.dwTotalPhys, 0u);
    EXPECT_LE(s.dwTotalPhys, 2147483647u);
    EXPECT_LE(s.dwAvailPhys, s.dwTotalPhys);
    EXPECT_LE(s.dwMemoryLoad, 100u);

    MEMORYSTATUS m = Zeros();
    EXPECT_FALSE(MeminfoSource("/nonexistent/meminfo").GlobalMemoryStatus(m));
    EXPECT_EQ(m.dwTotalPhys, 0u);
}

// The whole file counts, however long a kernel makes it: here the figures come after 12 KiB.
TEST(MeminfoSource, ReadsPastAnyBufferSize) {
    // mkstemp writes the final name into this array, so it can't be a pointer to a literal.
    char path[] = "/tmp/ozm-meminfo-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string text;
    for (int i = 0; text.size() < 12 * 1024; ++i) text += "Field" + std::to_string(i) + ":       1 kB\n";
    // The small machine's byte counts from above, used here as kB: the ratio is the same, so the
    // load is 62 again.
    text += "MemTotal:       536330240 kB\nMemAvailable:   201326592 kB\n";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    MEMORYSTATUS s = Zeros();
    // Not an ASSERT, which would return on failure and leave the temporary file behind.
    EXPECT_TRUE(MeminfoSource(path).GlobalMemoryStatus(s));
    ::unlink(path);
    EXPECT_EQ(s.dwMemoryLoad, 62u);
}

}  // namespace
}  // namespace ozm::platform
