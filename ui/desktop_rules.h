#pragma once
// Rules the windows follow on whatever desktop they land on; plain numbers, no toolkit type.
#include <cstdint>

namespace ozm {

struct ScreenPoint {
    int x, y;
    bool operator==(const ScreenPoint& o) const { return x == o.x && y == o.y; }
};
struct ScreenBox {
    int left, top, width, height;
};
// What the window manager's frame adds around the client area on each side.
struct FrameMargins {
    int left, top, right, bottom;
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

// The WCAG contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double ContrastRatio(Rgb a, Rgb b);

// `preferred` where it reads on `background` (a ratio of at least 4.5), else black.
//   ReadableOn(0xC0C0C0, 0x000000) -> 0x000000;  ReadableOn(0xC0C0C0, 0xEEEEEC) -> 0x000000
Rgb ReadableOn(Rgb background, Rgb preferred);

}  // namespace ozm
