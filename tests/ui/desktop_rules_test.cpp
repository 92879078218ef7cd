#include "ui/desktop_rules.h"

#include <gtest/gtest.h>

namespace ozm {
namespace {

struct PlaceCase {
    const char* what;
    ScreenPoint designed;
    int width, height;
    FrameMargins frame;
    ScreenBox area;
    ScreenPoint expected;
};

class Placing : public testing::TestWithParam<PlaceCase> {};

TEST_P(Placing, KeepsTheDesignedPlaceOrMovesTheLeastDistance) {
    const PlaceCase& c = GetParam();
    EXPECT_EQ(PlaceOnScreen(c.designed, c.width, c.height, c.frame, c.area), c.expected) << c.what;
}

// 391x168 and 399x203 are the two client areas; 640x512 is 1280x1024 at a scale of 2.
INSTANTIATE_TEST_SUITE_P(
    Windows, Placing,
    testing::Values(
        PlaceCase{"fits: stays", {365, 329}, 391, 168, {1, 21, 1, 1}, {0, 0, 1280, 1024}, {365, 329}},
        PlaceCase{"right and bottom edges", {365, 329}, 391, 168, {1, 21, 1, 1}, {0, 0, 640, 512}, {248, 329}},
        PlaceCase{"About at 2x", {370, 312}, 399, 203, {1, 21, 1, 1}, {0, 0, 640, 512}, {240, 308}},
        PlaceCase{"a panel at the top", {10, 5}, 391, 168, {1, 21, 1, 1}, {0, 30, 1280, 994}, {10, 51}},
        PlaceCase{"a second screen to the left", {365, 329}, 391, 168, {0, 0, 0, 0}, {-1024, 0, 1024, 768},
                  {-391, 329}},
        PlaceCase{"larger than the screen: title bar and left edge stay", {365, 329}, 391, 168, {1, 21, 1, 1},
                  {0, 0, 300, 150}, {1, 21}}));

// _NET_FRAME_EXTENTS lists left, right, top, bottom; at a scale a part of a pixel is a whole one.
TEST(Frame, FromTheExtentsTheWindowManagerStates) {
    struct {
        const char* what;
        std::uint32_t extents[4];
        double scale;
        FrameMargins expected;
    } cases[] = {
        {"openbox", {1, 1, 20, 1}, 1.0, {1, 20, 1, 1}},
        {"openbox at 2x", {1, 1, 20, 1}, 2.0, {1, 10, 1, 1}},
        {"four sides apart", {2, 3, 25, 4}, 1.0, {2, 25, 3, 4}},
        {"odd pixels at 2x", {3, 5, 25, 7}, 2.0, {2, 13, 3, 4}},
        {"at 1.5x", {4, 4, 30, 6}, 1.5, {3, 20, 3, 4}},
        {"no decorations", {0, 0, 0, 0}, 2.0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameMargins got = FrameFromExtents(c.extents, c.scale);
        EXPECT_EQ(got.left, c.expected.left);
        EXPECT_EQ(got.top, c.expected.top);
        EXPECT_EQ(got.right, c.expected.right);
        EXPECT_EQ(got.bottom, c.expected.bottom);
    }
}

// Twips to pixels rounds once, to the nearest, as Win32's MulDiv does.
TEST(Twips, ToPixelsAtEachDpi) {
    const struct {
        int twips, dpi, pixels;
    } cases[] = {
        {5865, 96, 391}, {5865, 144, 587}, {5865, 120, 489}, {0, 192, 0},
        {7, 96, 0},      {8, 96, 1},       {-8, 96, -1},     {22, 96, 1},
        {23, 96, 2},     {4935, 192, 658}, {15, 48, 1}, {-15, 48, -1},  // halves away from zero
    };
    for (const auto& c : cases) EXPECT_EQ(Pixels(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
    // Each figure alone: a box's right edge is its left plus its rounded width.
    EXPECT_EQ(Pixels(TwipsBox{240, 600, 4005, 255}, 144), (ScreenBox{24, 60, 401, 26}));
    EXPECT_EQ(LinePixels(TwipsBox{3240, 840, 2640, 0}, 96), (ScreenBox{216, 56, 177, 1}));
    EXPECT_EQ(LinePixels(TwipsBox{3240, 840, 2640, 0}, 144), (ScreenBox{324, 84, 265, 1}));
}

TEST(Twips, ALabelGrowsOnlyAsFarAsItsTextNeedsAndItsEdgeAllows) {
    EXPECT_EQ(LabelWidth(73, 60, 216, 392), 73);    // fits: as designed
    EXPECT_EQ(LabelWidth(73, 80, 216, 392), 81);    // grows by what it needs
    EXPECT_EQ(LabelWidth(73, 300, 216, 392), 176);  // up to the edge
    EXPECT_EQ(LabelWidth(265, 300, 16, 280), 265);  // never narrower than designed
}

TEST(Colour, UnpacksIntoItsChannels) {
    const Channels c = Unpack(0x404080);
    EXPECT_EQ(c.red, 0x40);
    EXPECT_EQ(c.green, 0x40);
    EXPECT_EQ(c.blue, 0x80);
    const Channels grey = Unpack(0xFFC0C0C0);  // anything above the colour is no part of it
    EXPECT_EQ(grey.red, 0xC0);
}

TEST(Contrast, RatiosOfKnownPairs) {
    EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 0.01);
    EXPECT_NEAR(ContrastRatio(0xC0C0C0, 0xC0C0C0), 1.0, 0.001);
    EXPECT_NEAR(ContrastRatio(0xC0C0C0, 0x000000), 11.5, 0.1);
    EXPECT_NEAR(ContrastRatio(0xEEEEEC, 0xC0C0C0), ContrastRatio(0xC0C0C0, 0xEEEEEC), 1e-12);
}

TEST(Contrast, TextOnTheLabelGreyFallsBackToBlackWhereItWouldNotRead) {
    struct {
        Rgb preferred, expected;
    } cases[] = {
        {0x000000, 0x000000},  // the classic button text
        {0x2E3436, 0x2E3436},  // a dark grey that still reads
        {0xEEEEEC, 0x000000},  // a dark style's near-white: 1.6:1
        {0xFFFFFF, 0x000000},
        {0x7F7F7F, 0x000000},  // mid grey: about 2.4:1
        {0x696969, 0x000000},  // 3.0:1, enough for large text only
        {0x505050, 0x000000},  // 4.43:1, just short
        {0x4F4F4F, 0x4F4F4F},  // 4.50:1, just enough
    };
    for (const auto& c : cases) EXPECT_EQ(ReadableOn(0xC0C0C0, c.preferred), c.expected) << std::hex << c.preferred;
}

}  // namespace
// Lines and bars under any style: the style's own colour where it stands out at 3:1, else
// the nearest tenth towards white or black that does.
TEST(Contrast, WhatIsNotTextStandsOutAtThreeToOne) {
    const struct {
        Rgb background, preferred;
    } cases[] = {
        {0x353535, 0x404040},  // About's line on a dark window: 1.18:1
        {0x282828, 0x15539E},  // a dark style's bar fill on its trough
        {0xE2DEDB, 0x3584E4},  // a light style's bar fill on its trough: 2.8:1
        {0xEFEFEF, 0x404040},  // the line on a light window: kept
        {0x777777, 0x777777},  // a mid grey: the far end it takes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.preferred << " on " << c.background);
        const Rgb got = VisibleOn(c.background, c.preferred);
        EXPECT_GE(ContrastRatio(c.background, got), 3.0);
        if (ContrastRatio(c.background, c.preferred) >= 3) {
            EXPECT_EQ(got, c.preferred);
        }
    }
    // No more than needed: a tenth less would not do.
    const Rgb line = VisibleOn(0x353535, 0x404040);
    EXPECT_NE(line, 0xFFFFFFu);
    EXPECT_GT(Unpack(line).red, 0x40);
}

}  // namespace ozm
