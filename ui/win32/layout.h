#pragma once
// Places and sizes are kept in twips, as designed, and turned into pixels at the dpi the
// window is shown at: 15 twips to the pixel at 96 dpi.
#include <windows.h>

namespace ozm::win32 {

struct Twips {
    int left, top, width, height;
};

// 5865 twips -> 391 px at 96 dpi, 587 px at 144 dpi.
inline int Px(int twips, int dpi) { return ::MulDiv(twips, dpi, 1440); }
RECT ToPixels(const Twips& t, int dpi);

// The dpi of the screen, as a dpi-aware process sees it.
int ScreenDpi();

// Puts a top-level window's client area at origin (screen pixels) with the given size.
void PlaceClientArea(HWND hwnd, POINT origin, SIZE client);

// WM_DPICHANGED: the window goes where the system suggests on the new monitor, and its client
// area gets the size it has at the new dpi.
void FollowDpiChange(HWND hwnd, const RECT& suggested, SIZE client);

}  // namespace ozm::win32
