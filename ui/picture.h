#pragma once
// A picture that fills its control exactly at any dpi, for both toolkits: the drawing made for
// that size where there is one, else the nearest larger drawing (or the largest) scaled
// smoothly to it. Plain pixels, no toolkit type.
#include <cstdint>
#include <span>
#include <vector>

#include "ui/desktop_rules.h"

namespace ozm {

struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;  // row by row from the top, width * height of them

    Rgb At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// The percentages of the design's size that the logo is drawn at (resources/draw.sh): 100 is
// the picture the design shows at 96 dpi.
inline constexpr int kLogoDrawnAt[] = {100, 150, 200};

// Which of `drawn` (sizes only) to make a width x height picture from: one of that very size;
// else the smallest that is larger both ways; else the largest. -1 where there is none.
//   drawn 198x152, 297x228, 396x304: for 297x228 -> 1, for 248x190 -> 1, for 495x380 -> 2
int ChooseDrawing(std::span<const Picture> drawn, int width, int height);

// `source` at width x height: each pixel the mean of the source under it (at least one source
// pixel wide, so that an enlargement blends neighbours rather than repeating them). The same
// size gives the same pixels.
//   2x2 {white, black; black, white} at 1x1 -> a mid grey
Picture Scaled(const Picture& source, int width, int height);

// The picture for a width x height place, from the drawings as ChooseDrawing picks.
Picture Fitted(std::span<const Picture> drawn, int width, int height);

}  // namespace ozm
