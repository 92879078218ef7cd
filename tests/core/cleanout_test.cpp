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
