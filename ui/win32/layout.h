#pragma once
// Where a window goes on the screen at the dpi it is shown at.
#include <windows.h>

namespace ozm::win32 {

// The dpi of the screen, as a dpi-aware process sees it.
int ScreenDpi();

// Puts a top-level window's client area at `designed` (screen pixels) with the given size, or
// moved the least distance that keeps the framed window whole on its monitor's work area.
void PlaceClientArea(HWND hwnd, POINT designed, SIZE client);

// WM_DPICHANGED: the window goes where the system suggests on the new monitor, and its client
// area gets the size it has at the new dpi, moved the least distance that keeps it whole.
void FollowDpiChange(HWND hwnd, const RECT& suggested, SIZE client);

// WM_DISPLAYCHANGE: where the screen has shrunk or a monitor gone, the window is moved the
// least distance that shows it whole on its monitor's work area again.
void KeepWhole(HWND hwnd, SIZE client);

}  // namespace ozm::win32
