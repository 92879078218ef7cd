#include "core/cleanout.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"

namespace ozm {
namespace {

TEST(BlockSizeFor, ProductPlusOneWithinSigned32Bits) {
    EXPECT_EQ(BlockSizeFor(0), 1u);
    EXPECT_EQ(BlockSizeFor(250), 303001u);
    EXPECT_EQ(BlockSizeFor(1771851), 2147483413u);
    EXPECT_EQ(BlockSizeFor(1771852), std::nullopt);
    EXPECT_EQ(BlockSizeFor(INT32_MAX), std::nullopt);
    EXPECT_EQ(BlockSizeFor(-1), std::nullopt);
    EXPECT_EQ(BlockSizeFor(INT32_MIN), std::nullopt);
}

// One row of the clean-out's failure table: the slider as it stands, what the block source
// grants, and the one sound that must follow.
struct SoundCase {
    const char* name;
    std::int32_t min, max, amount;
    long long limit;  // -1: every size granted
    bool amountUnreadable;
    const char* sound;
};
void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class CleanSoundTest : public ::testing::TestWithParam<SoundCase> {};

TEST_P(CleanSoundTest, OneSoundOfTheRightKind) {
    const SoundCase& c = GetParam();
    fake::Controls controls;
    controls.sl = SliderModel(c.min, c.max);
    controls.sl.SetValue(c.amount);
    fake::BlockSource blocks;
    blocks.limit = c.limit;
    fake::Sound sound;
    fake::Process process(&sound);
    CleanOut clean(controls, blocks, sound, process);
    // The Clean command reads the amount first; only CleanMemory's own read is refused.
    if (c.amountUnreadable) controls.refused.insert(fake::Controls::Op::GetValue);
    clean.CleanMemory();
    EXPECT_EQ(sound.beeps, 1);
    EXPECT_EQ(sound.last, c.sound);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CleanSoundTest,
    ::testing::Values(SoundCase{"BlockTaken", 0, 503760, 250, -1, false, "plain"},
                      SoundCase{"AmountUnreadable", 0, 503760, 250, -1, true, "error"},
                      SoundCase{"ProductOverflows", 0, 2077152, 1771852, -1, false, "error"},
                      SoundCase{"BelowZero", -100, 503760, -5, -1, false, "error"},
                      SoundCase{"BlockRefused", 0, 2077152, 1771851, 2000000000, false, "error"},
                      // The one-byte block failing too changes nothing about the sound.
                      SoundCase{"NothingGranted", 0, 503760, 250, 0, false, "error"},
                      SoundCase{"LargestBlockTaken", 0, 2077152, 1771851, -1, false, "plain"}),
    [](const auto& info) { return std::string(info.param.name); });

// Exit ends the program right after its sound, of either kind, once that has been played.
TEST(CleanSound, ExitEndsRightAfterEitherSoundIsPlayed) {
    for (long long limit : {-1LL, 0LL}) {
        SCOPED_TRACE(limit < 0 ? "block granted" : "block refused");
        fake::Controls controls;
        controls.sl.SetValue(100);
        fake::BlockSource blocks;
        blocks.limit = limit;
        fake::Sound sound;
        fake::Process process(&sound);
        CleanOut(controls, blocks, sound, process).ExitCommand();
        EXPECT_TRUE(process.ended);
        EXPECT_EQ(process.beepsAtEnd, 1);
        EXPECT_EQ(process.finishedAtEnd, 1);
        EXPECT_EQ(sound.last, limit < 0 ? "plain" : "error");
    }
}

// The takes (T) and releases (R) of a log from `from` on, e.g. "R1 T303001+ R303001 T1+".
std::string Log(const fake::BlockSource& blocks, std::size_t from = 0) {
    std::string out;
    for (std::size_t i = from; i < blocks.events.size(); ++i) {
        const auto& e = blocks.events[i];
        if (!out.empty()) out += ' ';
        out += e.kind == fake::BlockSource::Event::Take ? 'T' : 'R';
        out += std::to_string(e.size);
        if (e.kind == fake::BlockSource::Event::Take) out += e.granted ? "+" : "-";
    }
    return out;
}

// A command run again on what its first run left: MemBlock's one byte, the slider where the
// full amount put it, the sounds so far.
struct AgainCase {
    const char* name;
    bool exit;  // the Exit command, else the Clean command
    std::int32_t max, amount;
    std::int32_t amountAgain;  // where the user leaves the slider before the second run; -1: as left
    long long limit;
    const char* first;   // the first run's takes and releases
    const char* second;  // the second run's
    std::int32_t after;  // the slider's value after the second run
    const char* sound;   // the kind of each run's sound
};
void PrintTo(const AgainCase& c, std::ostream* os) { *os << c.name; }

class CommandAgainTest : public ::testing::TestWithParam<AgainCase> {};

TEST_P(CommandAgainTest, SecondRunStartsFromWhatTheFirstLeft) {
    const AgainCase& c = GetParam();
    fake::Controls controls;
    controls.sl = SliderModel(0, c.max);
    controls.sl.SetValue(c.amount);
    fake::BlockSource blocks;
    blocks.limit = c.limit;
    fake::Sound sound;
    fake::Process process(&sound);
    CleanOut clean(controls, blocks, sound, process);
    const auto run = [&] { c.exit ? clean.ExitCommand() : clean.CleanCommand(); };

    run();
    EXPECT_EQ(Log(blocks), c.first);
    const std::size_t firstEvents = blocks.events.size();
    const std::string firstSound = sound.last;
    if (c.amountAgain >= 0) controls.sl.SetValue(c.amountAgain);
    run();
    EXPECT_EQ(Log(blocks, firstEvents), c.second);
    EXPECT_EQ(firstSound + "," + sound.last, c.sound);
    EXPECT_EQ(sound.beeps, 2);
    EXPECT_EQ(controls.sl.Value(), c.after);
    EXPECT_EQ(clean.Block().Size(), std::optional<std::size_t>(1));
    EXPECT_EQ(blocks.outstanding, 1u);
    EXPECT_EQ(process.ended, c.exit);
    if (c.exit) {
        EXPECT_EQ(process.finishedAtEnd, 2);  // the second sound waited for too
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandAgainTest,
    ::testing::Values(
        AgainCase{"Clean", false, 503760, 250, -1, -1, "T303001+ R303001 T1+", "R1 T303001+ R303001 T1+", 250,
                  "plain,plain"},
        // The full amount is asked for again each time the slider is found at 0.
        AgainCase{"CleanAtZeroThenAtZeroAgain", false, 503760, 0, 0, -1, "T610557121+ R610557121 T1+",
                  "R1 T610557121+ R610557121 T1+", 503760, "plain,plain"},
        AgainCase{"CleanAtZeroThenAsLeft", false, 503760, 0, -1, -1, "T610557121+ R610557121 T1+",
                  "R1 T610557121+ R610557121 T1+", 503760, "plain,plain"},
        AgainCase{"CleanRefusedThenGranted", false, 503760, 250, 1, 2000, "T303001- T1+", "R1 T1213+ R1213 T1+", 1,
                  "error,plain"},
        AgainCase{"CleanGrantedThenRefused", false, 503760, 1, 250, 2000, "T1213+ R1213 T1+", "R1 T303001- T1+", 250,
                  "plain,error"},
        AgainCase{"CleanWithNoRangeAtZeroTwice", false, 0, 0, -1, -1, "T1+ R1 T1+", "R1 T1+ R1 T1+", 0,
                  "plain,plain"},
        AgainCase{"Exit", true, 503760, 100, -1, -1, "T121201+ R121201 T1+", "R1 T121201+ R121201 T1+", 100,
                  "plain,plain"},
        AgainCase{"ExitAtZeroThenAtZeroAgain", true, 503760, 0, 0, -1, "T610557121+ R610557121 T1+",
                  "R1 T610557121+ R610557121 T1+", 503760, "plain,plain"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each replacement gives the old block back before it asks for the new one.
TEST(MemBlock, ReplaceReleasesBeforeItTakes) {
    fake::BlockSource blocks;
    using E = fake::BlockSource::Event;
    {
        MemBlock block(blocks);
        ASSERT_TRUE(block.Replace(10));
        ASSERT_TRUE(block.Replace(20));
        blocks.limit = 0;
        EXPECT_FALSE(block.Replace(30));
        EXPECT_EQ(block.Size(), std::nullopt);
    }
    EXPECT_EQ(blocks.events, (std::vector<E>{{E::Take, 10, true},
                                             {E::Release, 10, true},
                                             {E::Take, 20, true},
                                             {E::Release, 20, true},
                                             {E::Take, 30, false}}));
    EXPECT_EQ(blocks.outstanding, 0u);
}

}  // namespace
}  // namespace ozm
