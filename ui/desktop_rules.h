#pragma once
// Rules the windows follow on whatever desktop they land on, for both toolkits: plain numbers,
// no toolkit type.
#include <cstdint>

namespace ozm {

struct ScreenPoint {
    int x, y;
    bool operator==(const ScreenPoint& o) const { return x == o.x && y == o.y; }
};
struct ScreenBox {
    int left, top, width, height;
    bool operator==(const ScreenBox&) const = default;
};

// A place and size as designed, in twips: 1440 to the inch, 15 to the pixel at 96 dpi.
struct TwipsBox {
    int left, top, width, height;
};

// The dpi the windows were designed at; Qt scales its pixels on denser screens itself.
constexpr int kDesignDpi = 96;

// Twips to pixels at `dpi`, to the nearest pixel, halves away from zero (as MulDiv rounds).
//   5865 -> 391 at 96 dpi, 587 at 144 dpi
int Pixels(int twips, int dpi);
// Each figure rounded on its own, so that neighbours designed flush stay flush.
ScreenBox Pixels(const TwipsBox& box, int dpi);
// A line runs from left,top across width: one pixel high, both end points included.
//   {3240, 840, 2640, 0} at 96 dpi -> 216,56 177x1
ScreenBox LinePixels(const TwipsBox& line, int dpi);

// A label keeps its designed width, and grows towards `rightEdge` (in the same units) only as
// far as its text needs: `textWidth` and a pixel for the last letter's overhang.
//   designed 73, text 80, left 216, edge 392 -> 81
int LabelWidth(int designed, int textWidth, int left, int rightEdge);
// What the window manager's frame adds around the client area on each side.
struct FrameMargins {
    int left, top, right, bottom;
    bool operator==(const FrameMargins&) const = default;
};

// The frame a window manager states in _NET_FRAME_EXTENTS (left, right, top, bottom, in device
// pixels) in the window's own units at `scale`, rounded up so that one pixel at 2x still counts.
//   {1, 1, 20, 1} at 2 -> left 1, top 10, right 1, bottom 1
FrameMargins FrameFromExtents(const std::uint32_t (&extents)[4], double scale);

// Where the client area's top-left goes so the whole framed window lies on `area`: the designed
// place where it fits, else moved the least distance needed. A window larger than the area
// keeps its title bar and left edge on it.
//   designed 365,329, client 391x168, no frame, area 0,0 640x512 -> 249,329
ScreenPoint PlaceOnScreen(ScreenPoint designed, int clientWidth, int clientHeight, FrameMargins frame,
                          ScreenBox area);

// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;
struct Channels {
    std::uint8_t red, green, blue;
};
constexpr Channels Unpack(Rgb c) {
    return {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

// The WCAG contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double ContrastRatio(Rgb a, Rgb b);

// `preferred` where it reads on `background` (a ratio of at least 4.5), else black.
//   ReadableOn(0xC0C0C0, 0x000000) -> 0x000000;  ReadableOn(0xC0C0C0, 0xEEEEEC) -> 0x000000
Rgb ReadableOn(Rgb background, Rgb preferred);

// For what is not text (a line, a bar's fill): `preferred` where it stands out from
// `background` at 3:1, else `preferred` mixed towards white or black, whichever stands out
// more there, in tenths, until it does.
//   VisibleOn(0x353535, 0x404040) -> a grey near 0x8A8A8A;  VisibleOn(0xEFEFEF, 0x404040) -> 0x404040
Rgb VisibleOn(Rgb background, Rgb preferred);

}  // namespace ozm
