/*
 * Checks how a picture is chosen from several drawings of different sizes and resampled to the
 * size wanted. Two builders make inputs whose right answer is known beforehand: one flat colour,
 * or a black half beside a white one. The choice is tested by index alone, the resampling by
 * single pixels, and last the two together by the size that comes out at several dpi.
 */
#include "ui/picture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ozm {
namespace {

Picture Solid(int width, int height, Rgb colour) {
    return {width, height, std::vector<Rgb>(static_cast<std::size_t>(width * height), colour)};
}

// Left half black, right half white, at any size.
Picture Halves(int width, int height) {
    Picture p = Solid(width, height, 0xFFFFFF);
    // Rows lie one after another, so a pixel is at y * width + x. An odd width gives white the
    // extra column: 7 wide is 3 black and 4 white.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x) p.pixels[static_cast<std::size_t>(y * width + x)] = 0x000000;
    return p;
}

TEST(ChooseDrawing, TheOneOfThatSizeElseTheNextLargerElseTheLargest) {
    const Picture drawn[] = {Solid(198, 152, 0), Solid(297, 228, 0), Solid(396, 304, 0)};
    const struct {
        const char* what;
        int width, height, expected;
    } cases[] = {
        {"96 dpi: the design's own", 198, 152, 0},
        {"120 dpi: from 1.5x", 248, 190, 1},
        {"144 dpi: 1.5x as drawn", 297, 228, 1},
        {"168 dpi: from 2x", 347, 266, 2},
        {"192 dpi: 2x as drawn", 396, 304, 2},
        {"288 dpi: none larger, the largest", 594, 456, 2},
        {"smaller than all: the smallest", 99, 76, 0},
        {"wider but not higher than 1.5x: 2x", 300, 200, 2},
    };
    // Both sides must be large enough: 300x200 passes over 297x228 for its width alone and takes
    // 396x304.
    for (const auto& c : cases) EXPECT_EQ(ChooseDrawing(drawn, c.width, c.height), c.expected) << c.what;
    EXPECT_EQ(ChooseDrawing({}, 198, 152), -1);
}

TEST(Scaled, TheSameSizeKeepsEveryPixel) {
    const Picture p = Halves(7, 3);
    EXPECT_EQ(Scaled(p, 7, 3).pixels, p.pixels);
}

TEST(Scaled, HalvingAveragesEachSquareOfFour) {
    Picture checker = Solid(4, 2, 0xFFFFFF);
    // Index 5 is column 1 of the second row, so the two blacks lie on a diagonal.
    checker.pixels[0] = checker.pixels[5] = 0x000000;  // the left square: two black, two white
    checker.pixels[2] = 0xFF0000;                      // the right one: a red and three white
    const Picture half = Scaled(checker, 2, 1);
    ASSERT_EQ(half.pixels.size(), 2u);
    EXPECT_EQ(half.At(0, 0), 0x808080u);  // 510 / 4, to the nearest
    EXPECT_EQ(half.At(1, 0), 0xFFBFBFu);  // green and blue 765 / 4
}

// A solid picture stays solid at any size, larger or smaller, and a black-and-white edge
// stays where it was, blended over a pixel at most.
TEST(Scaled, KeepsColoursAndEdgesAtEverySize) {
    const struct {
        const char* what;
        int width, height;
    } sizes[] = {{"120 dpi from 1.5x", 248, 190}, {"168 dpi from 2x", 347, 266},
                 {"larger than drawn", 594, 456}, {"a pixel", 1, 1}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.what);
        const Picture solid = Scaled(Solid(297, 228, 0x3060A0), s.width, s.height);
        // Without the right count, the loop below would pass on an empty picture.
        ASSERT_EQ(solid.pixels.size(), static_cast<std::size_t>(s.width * s.height));
        for (Rgb p : solid.pixels) ASSERT_EQ(p, 0x3060A0u);
        // At a width of 1 the edge is 0, and edge - 2 would fall outside the row.
        if (s.width < 4) continue;
        // 296 is even, so the edge lies exactly in the middle; at 347 wide it falls at 173.5,
        // inside pixel 173, which is left unchecked.
        const Picture halves = Scaled(Halves(296, 228), s.width, s.height);
        const int middle = s.height / 2, edge = s.width / 2;
        EXPECT_EQ(halves.At(0, middle), 0x000000u);
        EXPECT_EQ(halves.At(s.width - 1, middle), 0xFFFFFFu);
        EXPECT_EQ(halves.At(edge - 2, middle), 0x000000u);
        EXPECT_EQ(halves.At(edge + 1, middle), 0xFFFFFFu);
    }
}

// An enlargement blends neighbours instead of repeating pixels in blocks.
TEST(Scaled, EnlargingBlends) {
    const Picture up = Scaled(Halves(2, 1), 8, 1);
    EXPECT_EQ(up.At(0, 0), 0x000000u);
    EXPECT_EQ(up.At(7, 0), 0xFFFFFFu);
    // Repeated pixels would leave 0 to 3 pure black and 4 to 7 pure white.
    EXPECT_NE(up.At(3, 0), 0x000000u);
    EXPECT_NE(up.At(4, 0), 0xFFFFFFu);
}

TEST(Fitted, ExactlyTheSizeAsked) {
    const Picture drawn[] = {Solid(198, 152, 0xFFFFFF), Solid(396, 304, 0xFFFFFF)};
    for (int dpi : {96, 120, 144, 168, 192, 240}) {
        SCOPED_TRACE(dpi);
        // 2970 twips at 120 dpi are 247.5, rounded to 248; at 240 dpi 495x380 exceeds both
        // drawings, so the larger is enlarged.
        const Picture p = Fitted(drawn, Pixels(2970, dpi), Pixels(2280, dpi));
        EXPECT_EQ(p.width, Pixels(2970, dpi));
        EXPECT_EQ(p.height, Pixels(2280, dpi));
    }
}

}  // namespace
}  // namespace ozm
