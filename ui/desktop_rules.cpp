/*
 * Turns designed twips into screen pixels, fits labels and windows into the room there is, and
 * picks colours by contrast. The functions keep no state, so a result depends on the arguments
 * alone.
 */
#include "desktop_rules.h"

#include <algorithm>
#include <cmath>

namespace ozm {
namespace {

// One axis: keep `start` where the span fits, else pull it inside, the near edge winning.
int Clamp(int start, int before, int length, int after, int areaStart, int areaLength) {
    // With an area of 0 to 1000, a length of 300 and margins of 10, a start of 900 becomes 690. A
    // length of 1200 makes latest -210, and the outer max gives 10.
    const int latest = areaStart + areaLength - length - after;
    const int earliest = areaStart + before;
    return std::max(std::min(start, latest), earliest);
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white.
double Luminance(Rgb c) {
    auto channel = [](unsigned v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((c >> 16) & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel(c & 0xFF);
}

}  // namespace

int Pixels(int twips, int dpi) {
    const long long scaled = static_cast<long long>(twips) * dpi;
    // Rounds halves away from zero. Division truncates, so negatives are rounded as positives:
    // -100 twips at 96 dpi gives -7, like 100 gives 7.
    return static_cast<int>(scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440));
}

ScreenBox Pixels(const TwipsBox& box, int dpi) {
    return {Pixels(box.left, dpi), Pixels(box.top, dpi), Pixels(box.width, dpi), Pixels(box.height, dpi)};
}

// Both ends are rounded as positions and the end pixel is included: left 2900 and width 2500 at 96
// dpi run from 193 to 360, 168 pixels.
ScreenBox LinePixels(const TwipsBox& line, int dpi) {
    const int left = Pixels(line.left, dpi);
    return {left, Pixels(line.top, dpi), Pixels(line.left + line.width, dpi) - left + 1, 1};
}

// The designed width is the floor, even past rightEdge.
int LabelWidth(int designed, int textWidth, int left, int rightEdge) {
    return std::max(designed, std::min(textWidth + 1, rightEdge - left));
}

FrameMargins FrameFromExtents(const std::uint32_t (&extents)[4], double scale) {
    // Subtracting 1e-9 keeps a whole quotient with a tiny floating-point excess from gaining a
    // pixel.
    const auto up = [scale](std::uint32_t px) { return static_cast<int>(std::ceil(px / scale - 1e-9)); };
    return {up(extents[0]), up(extents[2]), up(extents[1]), up(extents[3])};
}

ScreenPoint PlaceOnScreen(ScreenPoint designed, int clientWidth, int clientHeight, FrameMargins frame,
                          ScreenBox area) {
    return {Clamp(designed.x, frame.left, clientWidth, frame.right, area.left, area.width),
            Clamp(designed.y, frame.top, clientHeight, frame.bottom, area.top, area.height)};
}

double ContrastRatio(Rgb a, Rgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb ReadableOn(Rgb background, Rgb preferred) {
    // 4.5 is the WCAG AA minimum for normal text.
    return ContrastRatio(background, preferred) >= 4.5 ? preferred : 0x000000;
}

Rgb VisibleOn(Rgb background, Rgb preferred) {
    const Rgb end = ContrastRatio(background, 0xFFFFFF) >= ContrastRatio(background, 0x000000) ? 0xFFFFFF : 0x000000;
    const Channels from = Unpack(preferred), to = Unpack(end);
    // Zero tenths tries the preferred colour itself, so it is kept if it already reaches 3. Ten
    // tenths is exactly end, which always passes, since the better of black and white gives at
    // least 4.5.
    for (int tenths = 0; tenths <= 10; ++tenths) {
        auto mix = [tenths](int a, int b) { return static_cast<Rgb>((a * (10 - tenths) + b * tenths + 5) / 10); };
        const Rgb c = mix(from.red, to.red) << 16 | mix(from.green, to.green) << 8 | mix(from.blue, to.blue);
        if (ContrastRatio(background, c) >= 3) return c;
    }
    return end;
}

}  // namespace ozm
