/*
 * Checks how numbers become text and are read back. GroupedText takes no separator and lays its
 * groups out with plain spaces, while ReadNumber is told the user's separator, so the two agree
 * only when that is a space or a no-break space, or when the number has a single group.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ozm {
namespace {

// Three spaces join the four groups, and empty leading groups keep theirs: 1000 is two empty
// groups, then 1 and 000. Halves round away from zero, digits beyond twelve stay in the first
// group, and zero, NaN and infinity leave just the three spaces.
TEST(GroupedText, LaysDigitsIntoFourGroupsFromTheRight) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {62, "   62"},          {100, "   100"},         {1000, "  1 000"},
        {523760, "  523 760"},  {2097152, " 2 097 152"}, {0, "   "},
        {0.4, "   "},           {2.5, "   3"},           {1.5, "   2"},
        {20000.5, "  20 001"},  {999999999999, "999 999 999 999"},
        {1234567890123, "1234 567 890 123"},             {-1000, "-  1 000"},
        {-2.5, "-   3"},        {NAN, "   "},             {-INFINITY, "   "},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupedText(c.x), c.text) << c.x;
}

TEST(PlainText, WholeNumbersAsBareDigits) {
    EXPECT_EQ(PlainText(327152), "327152");
    EXPECT_EQ(PlainText(0), "0");
    // Minus zero must not show its sign.
    EXPECT_EQ(PlainText(-0.0), "0");
    EXPECT_EQ(PlainText(-3616), "-3616");
    EXPECT_EQ(PlainText(2147483647), "2147483647");
}

// Leading spaces are skipped under any separator, but between digits just one separator may stand.
// A no-break separator also accepts a plain space; a plain one does not accept a no-break space.
TEST(ReadNumber, ReadsBackUnderTheUsersSeparator) {
    const std::string nbsp = "\xC2\xA0", nnbsp = "\xE2\x80\xAF";
    const struct {
        const char* text;
        std::string sep;
        std::optional<double> value;
    } cases[] = {
        {"  523 760", " ", 523760},
        {"   62", " ", 62},
        {"   62", ",", 62},
        {"   62", "", 62},
        {"  523 760", ",", std::nullopt},
        {"  523 760", "", std::nullopt},
        {"   ", " ", std::nullopt},
        {"", " ", std::nullopt},
        {"  523,760", ",", 523760},
        {"  523 760", nbsp, 523760},
        {"  523 760", nnbsp, 523760},
        {"  523" "\xC2\xA0" "760", nbsp, 523760},
        {"  523" "\xC2\xA0" "760", " ", std::nullopt},
        // Separators of more than one byte that are not no-break spaces take no plain space:
        // de_CH's right single quotation mark, the Arabic thousands separator.
        {"  523 760", "\xE2\x80\x99", std::nullopt},
        {"  523 760", "\xD9\xAB", std::nullopt},
        {"1  000", " ", std::nullopt},  // two separators between digits
        {"1 ", " ", 1},
        {",1", ",", std::nullopt},
        {"1,", ",", std::nullopt},
        {"12a", " ", std::nullopt},
        {"-5", " ", std::nullopt},
        {" 2 097 152", " ", 2097152},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadNumber(c.text, c.sep), c.value) << '"' << c.text << "\" sep \"" << c.sep << '"';
    }
    // Digits beyond what a double holds read as nothing, not as infinity.
    EXPECT_EQ(ReadNumber(std::string(400, '9'), " "), std::nullopt);
}

TEST(ReadNumber, SingleVariantNarrowsTheSameReading) {
    EXPECT_EQ(ReadNumberSingle("   62", " "), 62.0f);
    EXPECT_EQ(ReadNumberSingle("   ", " "), std::nullopt);
    // 2^24 + 1 lies halfway between two floats and rounds to the even one, 16777216.
    EXPECT_EQ(ReadNumberSingle("16 777 217", " "), 16777216.0f);
}

}  // namespace
}  // namespace ozm
